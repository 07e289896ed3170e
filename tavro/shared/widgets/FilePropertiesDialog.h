#pragma once

#include "modApi.h"

#include <QDialog>

// A small window with a file's properties; everything it shows is gathered
// beforehand by modApi::fileProperties.
class FilePropertiesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FilePropertiesDialog(const modApi::FileProperties &properties,
                                  QWidget *parent = nullptr);

    // The rows shown, label and value, in order.
    static QList<QPair<QString, QString>> rows(const modApi::FileProperties &properties);
};
