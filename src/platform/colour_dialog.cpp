// ChooseColor on Qt's own QColorDialog, with the caller's 16 custom colours.
#include <QColorDialog>
#include <QPointer>

#include "platform/commdlg.h"
#include "platform/conversions.h"
#include "platform/ui_internal.h"

namespace {

// Lets the user pick a colour and writes it into the caller's CHOOSECOLOR. ChooseColor records the
// request first, then a scripted answer, if there is one, replaces the dialog altogether. Each
// FALSE return leaves the caller's structure unchanged.
constexpr int CUSTOM_COLOURS = 16;

using platform::ToColorRef;
using platform::ToQColor;

}  // namespace

BOOL ChooseColor(CHOOSECOLOR* settings)
{
    if (!settings) return FALSE;
    // Without CC_RGBINIT the choice starts at black; the mask drops the top byte.
    const COLORREF initial = (settings->Flags & CC_RGBINIT) ? (settings->rgbResult & 0x00FFFFFF) : 0;
    platform::RecordDialog(platform::DialogKind::ChooseColour, settings->hwndOwner, "", "Color",
                           settings->Flags, initial);
    platform::DialogAnswer answer;
    if (platform::TakeScriptedAnswer(platform::DialogKind::ChooseColour, &answer)) {
        if (!answer.result) return FALSE;
        settings->rgbResult = answer.colour & 0x00FFFFFF;
        return TRUE;
    }

    // Qt keeps custom colours for the whole process, so the caller's are loaded before the dialog
    // is built.
    if (settings->lpCustColors)
        for (int i = 0; i < CUSTOM_COLOURS; ++i)
            QColorDialog::setCustomColor(i, ToQColor(settings->lpCustColors[i]));
    QPointer<QColorDialog> dialog = new QColorDialog(ToQColor(initial), nullptr);
    dialog->setOption(QColorDialog::DontUseNativeDialog, true);
    dialog->setWindowTitle(QStringLiteral("Colour"));  // as the program spells it
    platform::WatchDialog(dialog, "Color");
    const int accepted = platform::RunModal(dialog, settings->hwndOwner);
    // The QPointer turns null if the dialog was destroyed while it ran, which counts as a cancel.
    if (!dialog) return FALSE;
    const QColor chosen = dialog->selectedColor();
    dialog->deleteLater();
    if (accepted != QDialog::Accepted) return FALSE;
    settings->rgbResult = ToColorRef(chosen);
    if (settings->lpCustColors)
        for (int i = 0; i < CUSTOM_COLOURS; ++i)
            settings->lpCustColors[i] = ToColorRef(QColorDialog::customColor(i));
    return TRUE;
}
