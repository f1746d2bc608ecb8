// The application object with the program's start-up policies and the layer's own
// window classes, shared by main() and the test program's start.
#include <QApplication>
#include <QSessionManager>
#include <QStyleFactory>

#include "platform/internal.h"
#include "platform/user.h"

namespace platform {

bool AskSessionEnd()
{
    std::vector<HWND> asked;
    bool allowed = true;
    ForEachWindow([&](Window* window) {
        if (!allowed || window->parent || window->destroyed || window->kind != WindowKind::TopLevel) return;
        asked.push_back(window->handle);
        if (SendMessage(window->handle, WM_QUERYENDSESSION, 0, 0) == 0) allowed = false;
    });
    for (HWND window : asked)
        if (IsWindow(window)) SendMessage(window, WM_ENDSESSION, allowed ? 1 : 0, 0);
    return allowed;
}

void StartApplication(int& argc, char** argv)
{
    // Whole-number device-pixel ratios only, so the fixed picture stays crisp.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    auto* application = new QApplication(argc, argv);
    // The desktop entry's name, so the desktop matches the windows to the installed entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(LOOM_DESKTOP_ID));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
#ifndef QT_NO_SESSIONMANAGER
    // The one handler of the session's end; one refusal cancels it.
    QObject::connect(application, &QGuiApplication::commitDataRequest, application,
                     [](QSessionManager& manager) {
                         if (!AskSessionEnd()) manager.cancel();
                     });
#else
    (void)application;
#endif
    RegisterDialogClass();
    RegisterMdiClientClass();
}

}  // namespace platform
