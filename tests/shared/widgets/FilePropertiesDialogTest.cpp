/*
 * Writes a small file with a version stamp in it and checks that showFileProperties opens a
 * visible FilePropertiesDialog for it.
 */
#include "FilePropertiesDialog.h"
#include "FileVersion.h"
#include "modApiWidgets.h"

#include "TestSupport.h"

#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

TEST(modApiWidgets, ShowsAFilesPropertiesInAWindowOfItsOwn)
{
    const QString dir = testsupport::freshDir("fileproperties");
    const QString path = dir + "/stamped";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100, '\x90') + fileversion::versionStamp("1.25.0.0"));
    f.close();

    QWidget *sheet = modApiWidgets::showFileProperties(path);
    ASSERT_NE(qobject_cast<FilePropertiesDialog *>(sheet), nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->testAttribute(Qt::WA_DeleteOnClose));
    // With WA_DeleteOnClose set, closing also disposes of the dialog, so the test doesn't delete
    // it.
    sheet->close();
}
