#pragma once
// What the setup dialog's window tests do with its controls: find one by name,
// type into a line as a user does.

#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace vellum::test {

/// The control of parent named name (a failure when there is none).
template <typename Widget = QWidget>
Widget *NamedControl(QWidget &parent, const std::string &name)
{
    auto *widget = parent.findChild<Widget *>(QString::fromStdString(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

/// Replaces the text of edit by typing text.
inline void TypeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

} // namespace vellum::test
