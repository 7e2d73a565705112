#pragma once
// The captions of the program's windows. The show's and the dialog's are also the
// marks that keep a second copy from starting; end-to-end tests look for all three.
#include <string_view>

namespace sorvane {

constexpr std::u16string_view kShowCaption = u"Sorvane_Main";
constexpr std::u16string_view kDialogCaption = u"Sorvaneの設定";
constexpr std::u16string_view kPreviewCaption = u"Preview Window";

}  // namespace sorvane
