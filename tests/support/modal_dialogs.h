// Acting on the real Qt dialogs as a weaver would: the action runs once the next modal
// dialog of the kind is open, while the dialog's own loop runs the program.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <functional>

namespace test_support {

template <class Dialog>
void WhenModalOpens(std::function<void(Dialog*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action]() {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
}

// Presses the file dialog's accept button (Open or Save), as a click would.
inline void PressAccept(QFileDialog* dialog)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(box);
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            button->click();
            return;
        }
    FAIL() << "no accept button";
}

// Clicks the button of the dialog or box that has this text, as the weaver's click would.
inline void ClickButton(QWidget* parent, const char* text)
{
    for (QAbstractButton* button : parent->findChildren<QAbstractButton*>())
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no button " << text;
}

}  // namespace test_support
