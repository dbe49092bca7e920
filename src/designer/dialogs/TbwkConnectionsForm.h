#pragma once

#include "designer/dialogs/DatabaseConnections.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;

namespace bw::designer {

// One connection's name, kind and connection text.
class TbwkConnectionEditForm : public QDialog {
    Q_OBJECT

public:
    explicit TbwkConnectionEditForm(const TbwkConnection& connection, QWidget* parent = nullptr);
    TbwkConnection Connection() const;

    QLineEdit *NameE, *TextE;
    QRadioButton *SystemRB, *UserRB;
    QToolButton* TextB;
    QPushButton *OkB, *CancelB;

private:
    TbwkConnection connection_;
};

// The list of the standalone designer's database connections; closing it with its close
// button writes the list back to the settings.
class TbwkConnectionsForm : public QDialog {
    Q_OBJECT

public:
    explicit TbwkConnectionsForm(QWidget* parent = nullptr);
    const QList<TbwkConnection>& Connections() const { return connections_; }

    void New();
    void Edit();
    void Delete();

    QTreeWidget* ConnectionsLV;
    QPushButton *NewB, *DeleteB, *EditB, *CloseB;

private:
    void fill(int current);
    // Opens the edit dialog on an entry; true when it closed with OK.
    bool edit(TbwkConnection& connection);

    QList<TbwkConnection> connections_;
};

// The host's editor of connection texts (none: the "..." button is disabled). Takes the text
// and returns true with the edited text in it.
std::function<bool(QString&)>& ConnectionTextEditor();

// Runs the connections editor; true when the list was written.
bool EditConnections(QWidget* parent);

} // namespace bw::designer
