/*
 * Checks how a window's place and size, held in twips as floats, become whole pixels and back.
 * Values go in through Let or PlaceAt, come back unrounded through Get, and are rounded for the
 * pixel readings. A refused value must leave the model as it was, and a new pixel size must
 * rescale the twips.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "platform/form_geometry.hpp"
#include "platform/runtime_error.hpp"

namespace glider {
namespace {

float Read(const FormGeometry& geometry, Property property) {
  return geometry.Get(property, 0, 0, 0, 0);
}

TEST(FormGeometry, ReadsGiveBackWhatWasWrittenAndPixelsRoundToTheNearest) {
  // The width is 9810 / 14.4 = 681.25, so 681 pixels. Each axis has its own pixel size: the
  // vertical figures below divide by 15.
  FormGeometry geometry(1440.0F / 100.0F, 15.0F);  // 14.4 twips a pixel is not exact in binary
  EXPECT_EQ(geometry.WidthPixels(), 681);          // the design-time 9810 twips
  geometry.Let(Property::FormLeft, 1000.0F);
  EXPECT_EQ(Read(geometry, Property::FormLeft), 1000.0F);
  EXPECT_EQ(geometry.LeftPixels(), 69);  // 69.44
  geometry.Let(Property::FormTop, -22.6F);
  EXPECT_EQ(geometry.TopPixels(), -2);  // -1.51
  geometry.PlaceAt(10, 20);
  EXPECT_EQ(geometry.LeftPixels(), 10);
  EXPECT_EQ(Read(geometry, Property::FormTop), 300.0F);
  // The pointer 5 pixels right of the window's corner, measured against the model.
  EXPECT_FLOAT_EQ(geometry.PointerX(15), 5 * 14.4F);
  EXPECT_EQ(geometry.PointerY(20), 0.0F);
}

TEST(FormGeometry, ValuesThatAreNoPlaceOrSizeRaiseTheRunTimeErrorAndChangeNothing) {
  FormGeometry geometry(15.0F, 15.0F);
  struct Row {
    Property property;
    float value;
  };
  // A width is judged by its rounded pixels: 7 / 15 = 0.47 gives none and is refused, while 8 / 15
  // = 0.53 below gives one.
  for (const Row& row : {Row{Property::FormLeft, FLT_MAX}, Row{Property::FormTop, -1e9F},
                         Row{Property::FormLeft, NAN}, Row{Property::FormWidth, 0.0F},
                         Row{Property::FormWidth, 7.0F}, Row{Property::FormHeight, -15.0F},
                         Row{Property::ScreenWidth, 15.0F}}) {
    EXPECT_THROW(geometry.Let(row.property, row.value), RuntimeError) << row.value;
  }
  EXPECT_EQ(Read(geometry, Property::FormLeft), 0.0F);
  EXPECT_EQ(Read(geometry, Property::FormWidth), 9810.0F);
  geometry.Let(Property::FormWidth, 8.0F);  // rounds to one pixel: a size
  EXPECT_EQ(geometry.WidthPixels(), 1);
}

TEST(FormGeometry, AChangeOfResolutionKeepsThePlaceAndSizeInPixels) {
  FormGeometry geometry(15.0F, 15.0F);
  geometry.PlaceAt(100, -1);
  geometry.Let(Property::FormWidth, 11460.0F);
  geometry.SetPixelSize(7.5F, 7.5F);
  // The arguments are added to the place: 100 + 10 and -1 + 20. The width was 11460 / 15 = 764
  // pixels before the change and must still be.
  EXPECT_EQ(geometry.Pixels(10, 20), (PixelRect{110, 19, 764, 509}));
  EXPECT_EQ(Read(geometry, Property::FormLeft), 750.0F);
  EXPECT_EQ(Read(geometry, Property::ScreenTwipsPerPixelY), 7.5F);
}

}  // namespace
}  // namespace glider
