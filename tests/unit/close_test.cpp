#include <string>
#include <vector>

#include "form_fixture.hpp"
#include "platform/unload.hpp"

namespace glider::test {
namespace {

using CloseTest = FormTest;

TEST_F(CloseTest, DoubleClickUnloadsOnceAndTheNestedRequestDoesNothing) {
  LoadAt(100, 100);
  form.Image1_DblClick();
  // The double-click's request, then the one QueryUnload makes during the unload.
  EXPECT_EQ(ui.log, (std::vector<std::string>{"Unload", "Unload"}));
  EXPECT_EQ(ui.destroyed, 1);
}

TEST_F(CloseTest, CloseFromOutsideIsNeverCancelled) {
  LoadAt(100, 100);
  ui.CloseFromOutside();
  EXPECT_EQ(ui.log, (std::vector<std::string>{"Unload"}));
  EXPECT_EQ(ui.destroyed, 1);
}

// The unload protocol on its own, with a form that cancels a chosen number of times.
class Cancelling : public FormEvents {
 public:
  int queries = 0;
  int cancels = 0;
  void Form_QueryUnload(std::int16_t& cancel, std::int16_t /*mode*/) override {
    ++queries;
    if (cancels > 0) {
      --cancels;
      cancel = -1;
    }
  }
  void Form_Load() override {}
  void Timer1_Timer() override {}
  void Image1_DblClick() override {}
  void Image1_MouseDown(std::int16_t, std::int16_t, float, float) override {}
  void Image1_MouseMove(std::int16_t, std::int16_t, float, float) override {}
  void Image1_MouseUp(std::int16_t, std::int16_t, float, float) override {}
};

TEST(FormUnload, CancelledUnloadLeavesTheFormLoadedAndAFinishedOneStaysDone) {
  Cancelling form;
  form.cancels = 1;
  FormUnload unload;
  EXPECT_FALSE(unload.Begin(form, UnloadMode::FormControlMenu));
  EXPECT_FALSE(unload.Unloaded());
  EXPECT_TRUE(unload.Begin(form, UnloadMode::FormControlMenu));
  EXPECT_FALSE(unload.Begin(form, UnloadMode::FormCode));  // under way: no second QueryUnload
  unload.Finish();
  EXPECT_FALSE(unload.Begin(form, UnloadMode::FormCode));
  EXPECT_TRUE(unload.Unloaded());
  EXPECT_EQ(form.queries, 2);
}

}  // namespace
}  // namespace glider::test
