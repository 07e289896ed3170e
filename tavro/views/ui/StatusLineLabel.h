#pragma once

#include "StatusLine.h"

class QLabel;

// The status line's label (lblAck): centred text, bold while highlighted.
class StatusLineLabel : public StatusLineView
{
public:
    explicit StatusLineLabel(QLabel *label);

    void setStatusText(const QString &text) override;
    void setStatusHighlight(bool on) override;

private:
    QLabel *m_label;
};
