#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace bw::report {
class TbwkReport;
}

namespace bw::preview {

// The password prompt of a protected template: a masked field showing "*" for every
// character. It only collects the text; the caller compares it.
class TbwkPasswordForm : public QDialog {
    Q_OBJECT

public:
    explicit TbwkPasswordForm(QWidget* parent = nullptr);
    ~TbwkPasswordForm() override;

    QString Password() const;

    QLineEdit* PasswordE;
    QPushButton *OkB, *CancelB;
};

// The prompt as the report's window services run it: the text typed, nothing when cancelled.
std::optional<QString> AskPassword(report::TbwkReport& report);

} // namespace bw::preview
