// The start-up floor: a bare Qt program with what the program shows at start, a main
// window with a menu bar, an MDI area and one sub-window of a draft window's size, made
// with the program's start-up policies. Its sub-window paints the mark bench/startup.sh
// waits for: the green of a new draft's current-colour box, where the draft has it.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>

namespace {

class Content : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.fillRect(QRect(563, 22, 32, 93), QColor(0, 238, 0));
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Bare MDI"));
    for (const char* title : {"&File", "&Edit", "&Options", "&Window", "&Help"})
        frame.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("&Item"));
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    QMdiSubWindow* sub = area->addSubWindow(new Content);
    sub->setWindowTitle(QStringLiteral("Untitled"));
    sub->resize(617, 436);  // a draft window's outer size
    frame.resize(800, 600);
    frame.show();
    return application.exec();
}
