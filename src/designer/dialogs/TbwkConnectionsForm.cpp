/*
 * Two dialogs for the designer's list of database connections. TbwkConnectionsForm reads the list
 * with ReadConnections when built and changes it only in memory through New, Edit and Delete, each
 * of which redraws the tree with fill. EditConnections writes the list with WriteConnections only
 * when the dialog was accepted, which only its Close button does. Each entry is changed in a
 * TbwkConnectionEditForm, which works on a copy and hands back the new name, kind and text from
 * Connection. edit reopens that dialog until the name is acceptable.
 */
#include "designer/dialogs/TbwkConnectionsForm.h"

#include "core/Error.h"
#include "designer/DesignerCaptions.h"
#include "platform/EntryPoint.h"
#include "platform/UiServices.h"
#include "preview/DialogParts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bw::designer {

using preview::ResourceText;

namespace {

// Edit opens only entries of this Type; others stay listed but cannot be edited.
const QString kAdoType = QStringLiteral("ADO Database");

QString kindText(TbwkConnection::Kind kind) {
    // Any kind other than System is shown as User.
    return kind == TbwkConnection::Kind::System ? QStringLiteral("System") : QStringLiteral("User");
}

} // namespace

std::function<bool(QString&)>& ConnectionTextEditor() {
    // A function-local static, so every dialog reads the same hook; an empty function disables the
    // "..." button.
    static std::function<bool(QString&)> editor;
    return editor;
}

TbwkConnectionEditForm::TbwkConnectionEditForm(const TbwkConnection& connection, QWidget* parent)
    : QDialog(parent), connection_(connection) {
    LoadDesignerResources();
    setWindowTitle(ResourceText("5800"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    NameE = new QLineEdit(connection.Name, this);
    form->addRow(ResourceText("cpName"), NameE);
    SystemRB = new QRadioButton(kindText(TbwkConnection::Kind::System), this);
    UserRB = new QRadioButton(kindText(TbwkConnection::Kind::User), this);
    (connection.kind == TbwkConnection::Kind::System ? SystemRB : UserRB)->setChecked(true);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(SystemRB);
    kinds->addWidget(UserRB);
    form->addRow(kinds);
    auto* textRow = new QHBoxLayout;
    TextE = new QLineEdit(connection.Text, this);
    TextB = new QToolButton(this);
    TextB->setText(QStringLiteral("..."));
    // Decided when the dialog is built; a hook set later does not enable an open dialog.
    TextB->setEnabled(bool(ConnectionTextEditor()));
    connect(TextB, &QToolButton::clicked, this, [this] {
        QString text = TextE->text();
        // The text field changes only when the editor returns true.
        if (ConnectionTextEditor() && ConnectionTextEditor()(text))
            TextE->setText(text);
    });
    textRow->addWidget(TextE, 1);
    textRow->addWidget(TextB);
    form->addRow(textRow);
    layout->addLayout(form);
    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));
    resize(420, height());
}

TbwkConnection TbwkConnectionEditForm::Connection() const {
    // Starts from the stored entry, so members the dialog does not show, such as Type, are kept.
    TbwkConnection c = connection_;
    // The name is trimmed here, so edit's checks see it without surrounding blanks.
    c.Name = NameE->text().trimmed();
    c.kind = SystemRB->isChecked() ? TbwkConnection::Kind::System : TbwkConnection::Kind::User;
    c.Text = TextE->text();
    return c;
}

TbwkConnectionsForm::TbwkConnectionsForm(QWidget* parent)
    : QDialog(parent), connections_(ReadConnections()) {
    LoadDesignerResources();
    setWindowTitle(ResourceText("5800"));
    auto* layout = new QVBoxLayout(this);
    ConnectionsLV = new QTreeWidget(this);
    ConnectionsLV->setRootIsDecorated(false);
    // The kind and type columns have no caption.
    ConnectionsLV->setHeaderLabels({ResourceText("cpName"), QString(), QString()});
    layout->addWidget(ConnectionsLV);
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& caption, void (TbwkConnectionsForm::*run)()) {
        auto* b = new QPushButton(caption, this);
        buttons->addWidget(b);
        // A null member pointer leaves the button unconnected; Close is connected to accept below,
        // so only Close accepts and closing any other way leaves the list unwritten.
        if (run)
            connect(b, &QPushButton::clicked, this, run);
        return b;
    };
    NewB = button(ResourceText("5801"), &TbwkConnectionsForm::New);
    DeleteB = button(ResourceText("5802"), &TbwkConnectionsForm::Delete);
    EditB = button(ResourceText("132"), &TbwkConnectionsForm::Edit);
    buttons->addStretch();
    CloseB = button(ResourceText("clClose"), nullptr);
    connect(CloseB, &QPushButton::clicked, this, &QDialog::accept);
    // A double-click behaves like the edit button, including the Type restriction.
    connect(ConnectionsLV, &QTreeWidget::itemDoubleClicked, this, [this] { Edit(); });
    layout->addLayout(buttons);
    fill(0);
    resize(480, 320);
}

void TbwkConnectionsForm::fill(int current) {
    ConnectionsLV->clear();
    for (const TbwkConnection& c : connections_)
        new QTreeWidgetItem(ConnectionsLV, {c.Name, kindText(c.kind), c.Type});
    // Out of range, for example -1 after deleting the last entry, selects nothing.
    if (current >= 0 && current < ConnectionsLV->topLevelItemCount())
        ConnectionsLV->setCurrentItem(ConnectionsLV->topLevelItem(current));
    const bool any = !connections_.isEmpty();
    DeleteB->setEnabled(any);
    EditB->setEnabled(any);
}

bool TbwkConnectionsForm::edit(TbwkConnection& connection) {
    TbwkConnectionEditForm dialog(connection, this);
    // A name that is empty or contains '=' shows an error and runs the same dialog again, still
    // holding what was typed; only a valid OK changes the entry, and Cancel returns false with it
    // unchanged.
    while (dialog.exec() == QDialog::Accepted) {
        const TbwkConnection edited = dialog.Connection();
        if (edited.Name.isEmpty() || edited.Name.contains(u'=')) {
            platform::ui().showError(ResourceText("prInvProp"));
            continue; // the dialog opens again with what was typed
        }
        connection = edited;
        return true;
    }
    return false;
}

void TbwkConnectionsForm::New() {
    TbwkConnection connection;
    if (!edit(connection))
        return;
    connections_.append(connection);
    // New entries go to the end of the list and become the selection.
    fill(int(connections_.size()) - 1);
}

void TbwkConnectionsForm::Edit() {
    const int at = ConnectionsLV->indexOfTopLevelItem(ConnectionsLV->currentItem());
    // Nothing selected gives -1.
    if (at < 0 || connections_.at(at).Type != kAdoType)
        return;
    if (edit(connections_[at]))
        fill(at);
}

void TbwkConnectionsForm::Delete() {
    const int at = ConnectionsLV->indexOfTopLevelItem(ConnectionsLV->currentItem());
    if (at < 0)
        return;
    const QString question = QStringLiteral("Delete connection ") + connections_.at(at).Name + u'?';
    if (platform::ui().messageBox(question, windowTitle(), platform::MessageIcon::Question,
                                  platform::Yes | platform::No) != platform::Yes)
        return;
    connections_.removeAt(at);
    // With three entries, deleting the third selects the second (min(2, 1)); deleting the only
    // entry passes -1.
    fill(std::min(at, int(connections_.size()) - 1));
}

bool EditConnections(QWidget* parent) {
    TbwkConnectionsForm dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The result is what platform::Guarded returns for the write.
    return platform::Guarded([&] { WriteConnections(dialog.Connections()); });
}

} // namespace bw::designer
