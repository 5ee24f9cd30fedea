#include "platform/QtTranslations.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

TEST(QtTranslationsTest, QtsDialogsSpeakJapanese)
{
    const char *basicColours = "&Basic colors";
    const QString before = QCoreApplication::translate("QColorDialog", basicColours);
    ASSERT_TRUE(QtTranslations::installJapanese(*QCoreApplication::instance()));
    const QString after = QCoreApplication::translate("QColorDialog", basicColours);
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.contains(QStringLiteral("基本"))) << after.toStdString();
    // Undo it, so that the other tests of this program see Qt as it starts.
    for (QTranslator *t : QCoreApplication::instance()->findChildren<QTranslator *>())
        QCoreApplication::removeTranslator(t);
}
