/*
 * Turns JPEG bytes into a 32-bit DIB section through a chain in which each imaging object reads
 * from the one before: stream, decoder, first frame, format converter. CopyPixels at the end pulls
 * the pixels through the chain into the bitmap's own memory. A failed step throws RuntimeError,
 * and the destructors of the holders release what the earlier steps made. The icon takes a shorter
 * path, straight from its image data to a system call. The caller owns the bitmap or icon
 * returned.
 */
#include "platform/win32/wic_picture.hpp"

#include <wincodec.h>

#include <string>

#include "platform/icon_file.hpp"
#include "platform/policy.hpp"
#include "platform/runtime_error.hpp"

namespace glider::win32 {
namespace {

[[noreturn]] void Fail(const char* what, HRESULT result) {
  // Eight hexadecimal digits and the terminator fit; E_FAIL, for one, reads 80004005.
  char code[16];
  wsprintfA(code, "%08lX", static_cast<unsigned long>(result));
  throw RuntimeError(std::string("picture: ") + what + " (HRESULT 0x" + code + ")");
}

void Check(HRESULT result, const char* what) {
  if (FAILED(result)) {
    Fail(what, result);
  }
}

// Releases a COM object when it goes out of scope.
template <typename T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_ != nullptr) {
      p_->Release();
    }
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  // For an empty holder only: the callee overwrites the pointer, and an object already held would
  // never be released.
  T** out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// COM for this thread while it lives. Declared before the objects it serves, so that they are
// released before it is uninitialised, on every path: the last CoUninitialize may unload the
// imaging component's code.
class ComApartment {
 public:
  ComApartment() : initialised_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    // S_FALSE, COM already initialised on this thread in the same mode, counts as success too and
    // must be balanced by its own CoUninitialize.
    if (SUCCEEDED(initialised_)) {
      CoUninitialize();
    }
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT initialised_;  // RPC_E_CHANGED_MODE: initialised otherwise already, and not ours to end
};

}  // namespace

DecodedPicture DecodePicture(std::span<const std::uint8_t> jpeg) {
  const ComApartment apartment;
  Com<IWICImagingFactory> factory;
  Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out())),
        "no imaging component");
  Com<IWICStream> stream;
  Check(factory->CreateStream(stream.out()), "cannot make a stream");
  // The stream reads the caller's bytes in place rather than copying them, so they must outlive
  // it. The cast only meets the signature; nothing here writes through the stream.
  Check(
      stream->InitializeFromMemory(const_cast<BYTE*>(jpeg.data()), static_cast<DWORD>(jpeg.size())),
      "cannot read the data");
  Com<IWICBitmapDecoder> decoder;
  Check(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                         decoder.out()),
        "not a picture the imaging component can decode");
  Com<IWICBitmapFrameDecode> frame;
  Check(decoder->GetFrame(0, frame.out()), "no frame");
  Com<IWICFormatConverter> converter;
  Check(factory->CreateFormatConverter(converter.out()), "no format converter");
  // This layout, blue first and a fourth byte unused, is that of a 32-bit BI_RGB bitmap, so the
  // rows can be copied straight in.
  Check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone,
                              nullptr, 0.0, WICBitmapPaletteTypeCustom),
        "cannot convert its pixels");
  UINT width = 0;
  UINT height = 0;
  Check(converter->GetSize(&width, &height), "no size");
  // Checked before the size goes into the bitmap header and the byte counts below.
  const std::string fault = PictureSizeFault(static_cast<long>(width), static_cast<long>(height));
  if (!fault.empty()) {
    throw RuntimeError("picture: " + fault);
  }

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) {
    throw RuntimeError("picture: cannot make a bitmap");
  }
  // DIB rows are aligned to 4 bytes, which 32-bit pixels meet without padding: a 3 by 2 picture
  // has a stride of 12 and takes 24 bytes.
  const HRESULT copied =
      converter->CopyPixels(nullptr, width * 4, width * height * 4, static_cast<BYTE*>(bits));
  if (FAILED(copied)) {
    // No holder owns the bitmap yet, so it is deleted by hand before Fail throws.
    DeleteObject(bitmap);
    Fail("cannot decode its pixels", copied);
  }
  return {bitmap, static_cast<int>(width), static_cast<int>(height)};
}

HICON MakeIcon(std::span<const std::uint8_t> file) {
  const std::span<const std::uint8_t> image = IconImage(file);
  // The call takes a single image's data, not a whole icon file with its directory, hence
  // IconImage first. The icon is made at 32 by 32 whatever the image's own size, and is not
  // shared, so its owner must destroy it.
  HICON icon =
      CreateIconFromResourceEx(const_cast<BYTE*>(image.data()), static_cast<DWORD>(image.size()),
                               TRUE, 0x00030000, 32, 32, LR_DEFAULTCOLOR);
  if (icon == nullptr) {
    throw RuntimeError("icon: not an icon image");
  }
  return icon;
}

}  // namespace glider::win32
