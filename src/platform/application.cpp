// The application object with the program's start-up policies and the layer's own
// window classes, shared by main() and the test program's start.
#include <QApplication>
#include <QSessionManager>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

namespace {

// While the application object is made, the platform plugin's messages are held back: when
// no display can be reached, Qt ends the process with abort() after a paragraph of its own,
// so the one fatal message becomes our one line and exit status 1 instead. Once the object
// stands, the held messages go out as Qt would have printed them.
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};
QtMessageHandler qtHandler = nullptr;
std::vector<HeldMessage> heldMessages;

void HandleStartUpMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        QString reason = heldMessages.empty() ? message : heldMessages.front().text;
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            reason = QStringLiteral("DISPLAY is not set");
        std::fprintf(stderr, "loomwright: cannot connect to the display: %s\n",
                     reason.trimmed().toLocal8Bit().constData());
        std::fflush(nullptr);
        std::_Exit(1);
    }
    if (context.category && std::strncmp(context.category, "qt.qpa.", 7) == 0) {
        heldMessages.push_back(
            {type, context.file, context.line, context.function, context.category, message});
        return;
    }
    qtHandler(type, context, message);
}

void ReleaseHeldMessages()
{
    qInstallMessageHandler(qtHandler);
    for (const HeldMessage& held : heldMessages)
        qtHandler(held.type, QMessageLogContext(held.file, held.line, held.function, held.category),
                  held.text);
    heldMessages.clear();
}

}  // namespace

void StartApplication(int& argc, char** argv)
{
    // Whole-number device-pixel ratios only, so the fixed picture stays crisp.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    qtHandler = qInstallMessageHandler(HandleStartUpMessage);
    auto* application = new QApplication(argc, argv);
    ReleaseHeldMessages();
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
    StartWatchingEndSignals();
}

}  // namespace platform
