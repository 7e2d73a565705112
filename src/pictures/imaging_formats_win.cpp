/*
 * Asks the system's imaging component which extensions its installed decoders declare and makes
 * scan patterns of them. InstalledImagingPatterns gathers the lists once per process, adds the
 * linked decoder's and hands them all to ImagingPatterns; the gathering itself enumerates the
 * decoders anew at each call. Failures shorten the result rather than reach the caller.
 */
#include "pictures/imaging_formats_win.h"

#include <algorithm>
#include <exception>

#include "pictures/imaging_formats.h"
#include "platform/com_scope_win.h"
#include "platform/wic_imaging_win.h"

namespace sorvane {
namespace {

// A list longer than this is no list of extensions.
constexpr UINT kMaxListCharacters = 1u << 16;

std::u16string ExtensionsOf(IWICBitmapDecoderInfo& info) {
  UINT length = 0;
  if (FAILED(info.GetFileExtensions(0, nullptr, &length)) || length == 0 || length > kMaxListCharacters) return {};
  std::wstring text(length, L'\0');
  UINT written = 0;
  if (FAILED(info.GetFileExtensions(length, text.data(), &written))) return {};
  text.resize(std::min<size_t>(written, length));
  // Ends the text at the first NUL: one left on the last item would fail the extension check and
  // lose that extension.
  if (const size_t end = text.find(L'\0'); end != std::wstring::npos) text.resize(end);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

std::vector<std::u16string> InstalledDecoderExtensionLists() noexcept {
  std::vector<std::u16string> lists;
  try {
    // Declared ahead of the COM references, so it is destroyed after they are.
    const ComScope com;
    const ComRef<IWICImagingFactory> factory = CreateWicFactory();
    if (!factory) return lists;
    ComRef<IEnumUnknown> components;
    if (FAILED(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault, components.put())) ||
        !components)
      return lists;
    for (;;) {
      ComRef<IUnknown> component;
      ULONG fetched = 0;
      // S_FALSE, the normal end of an enumeration, stops the loop just as a failure does.
      if (components->Next(1, component.put(), &fetched) != S_OK || fetched != 1 || !component) break;
      ComRef<IWICBitmapDecoderInfo> info;
      if (FAILED(component->QueryInterface(__uuidof(IWICBitmapDecoderInfo), reinterpret_cast<void**>(info.put()))) ||
          !info)
        continue;
      if (std::u16string list = ExtensionsOf(*info.get()); !list.empty()) lists.push_back(std::move(list));
    }
  } catch (const std::exception&) {
    // Out of memory: the lists found so far.
  }
  return lists;
}

const std::vector<std::u16string>& InstalledImagingPatterns() noexcept {
  static const std::vector<std::u16string> patterns = [] {
    try {
      std::vector<std::u16string> lists = InstalledDecoderExtensionLists();
      // An installed decoder may list the same extension; ImagingPatterns removes the repeat.
      lists.emplace_back(kLinkedDecoderExtensions);
      return ImagingPatterns(lists);
    } catch (const std::exception&) {
      return std::vector<std::u16string>();
    }
  }();
  return patterns;
}

}  // namespace sorvane
