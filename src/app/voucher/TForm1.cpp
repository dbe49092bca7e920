/*
 * A fixed-size window that keeps a goods list and four voucher fields, fills a voucher database
 * table from them, counts or clears its records, previews the vouchers through a report template
 * and opens that template in the designer. The constructor builds the controls and creates the
 * dataset, report and designer objects before FormCreate fills the controls from the saved state
 * and binds the opened table to the dataset. Long table runs report their progress through
 * RecordProgress, whose callback can stop them. Closing saves the goods and settings and, when
 * that fails, asks whether to quit anyway.
 */
#include "app/voucher/TForm1.h"

#include "app/voucher/VoucherReport.h"
#include "app/voucher/VoucherTable.h"
#include "controls/TFlatButton.h"
#include "controls/TFlatEdit.h"
#include "controls/TFlatMemo.h"
#include "core/Error.h"
#include "designer/TbwkDesigner.h"
#include "platform/Fonts.h"
#include "platform/SqlDataset.h"
#include "platform/SystemColors.h"
#include "platform/UiServices.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkReport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <QScopedValueRollback>
#include <QScreen>

namespace bw::voucher {

using controls::TFlatButton;
using controls::TFlatEdit;
using controls::TFlatMemo;
using platform::MessageIcon;
using platform::ui;

namespace {

// Read once at static initialization, so a later change of the system colours does not reach these
// controls.
const uint32_t menuHighlight = platform::systemColor(platform::colorMenuHighlight);
const uint32_t buttonFace = platform::systemColor(platform::colorBtnFace);

QString title() {
    return QStringLiteral("超市提货单打印");
}

void showInfo(const QString& text) {
    ui().messageBox(text, title(), MessageIcon::Information, platform::Ok);
}

// Progress for long record runs; appears only when the work takes a while.
class RecordProgress {
public:
    // The dialog appears only when the work lasts over 700 ms. With auto-close and auto-reset off,
    // it stays as it is at the maximum, so the cancel state survives and canceled() can still be
    // read after the run.
    RecordProgress(QWidget* parent, const QString& label)
        : dialog_(label, QStringLiteral("取消"), 0, 100, parent) {
        dialog_.setWindowTitle(title());
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(700);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
    }
    // Each call takes the total afresh and pumps events so that a Cancel click is seen; it returns
    // false once cancelled, which tells the caller to stop. With done 30 of total 120, the bar
    // shows 25%. The callback holds this, so it must not outlive the RecordProgress.
    std::function<bool(int, int)> callback() {
        return [this](int done, int total) {
            dialog_.setMaximum(total);
            dialog_.setValue(done);
            QCoreApplication::processEvents();
            return !dialog_.wasCanceled();
        };
    }
    bool canceled() const { return dialog_.wasCanceled(); }

private:
    QProgressDialog dialog_;
};

} // namespace

// The order matters: createControls makes the widgets, and the objects below exist, before
// FormCreate writes into them and binds the table to dataSource_.
TForm1::TForm1(const QString& appFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      appFolder_(appFolder), files_(appFolder),
      table_(std::make_unique<VoucherTable>(QDir(appFolder).filePath(QStringLiteral("data.db")))) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(title());
    setFont(platform::fontFromHeight(QStringLiteral("宋体"), -12));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, platform::toQColor(buttonFace));
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(361, 322);
    createControls();
    dataSource_ = std::make_unique<report::TbwkDBDataset>();
    dataSource_->SetName(QStringLiteral("bwkDBDataset1"));
    report_ = std::make_unique<report::TbwkReport>();
    report_->SetName(QStringLiteral("bwkReport1"));
    designer_ = std::make_unique<designer::TbwkDesigner>();
    designer_->SetName(QStringLiteral("bwkDesigner1"));
    // Centres the window on the primary screen's free area; without a screen, it keeps its default
    // position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::createControls() {
    // Each label is placed at a fixed point and sized to its text.
    auto label = [this](const char* name, int left, int top, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->move(left, top);
        l->adjustSize();
        return l;
    };
    Label3 = label("Label3", 40, 9, QStringLiteral("商品明细："));
    Label1 =
        label("Label1", 40, 200,
              QStringLiteral(
                  "使用说明：\n1、清空原数据库数据\n2、录入商品明细\n3、创建数据库\n4、打印预览"));
    Label2 = label("Label2", 48, 272, QStringLiteral("门店信息组 制作\n2018年2月"));

    FlatMemo1 = new TFlatMemo(this);
    FlatMemo1->setObjectName(QStringLiteral("FlatMemo1"));
    FlatMemo1->setGeometry(104, 8, 249, 81);
    FlatMemo1->setColorBorder(menuHighlight);
    FlatMemo1->setColorFlat(buttonFace);
    FlatMemo1->setParentColor(true);
    FlatMemo1->setTabChangesFocus(true);

    // Every edit shares one left edge and one width; its ticket holds the caption to the left of
    // the field, cut to 12 pixels high.
    auto edit = [this](const char* name, int top, const QString& caption, const QString& text) {
        auto* e = new TFlatEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(104, top, 250, 18);
        e->setColorBorder(menuHighlight);
        e->setColorFlat(buttonFace);
        e->setParentColor(true);
        e->setText(text);
        e->ticket()->setText(caption);
        e->ticket()->setTransparent(true);
        e->ticket()->adjustSize();
        e->ticket()->resize(e->ticket()->width(), 12);
        e->setTicketPosition(TFlatEdit::poLeft);
        return e;
    };
    // A default VoucherFields gives the design-time texts; FormCreate replaces them with the saved
    // state.
    const VoucherFields design;
    FlatEdit4 = edit("FlatEdit4", 96, QStringLiteral("提货单号前缀："), design.prefix);
    FlatEdit5 = edit("FlatEdit5", 120, QStringLiteral("提货单号后缀："), design.start);
    FlatEdit6 = edit("FlatEdit6", 144, QStringLiteral("数量："), design.quantity);
    FlatEdit7 = edit("FlatEdit7", 168, QStringLiteral("有效期："), design.validity);

    auto button = [this](const char* name, int left, int top, const QString& caption) {
        auto* b = new TFlatButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, top, 80, 25);
        b->setCaption(caption);
        b->setColorBorder(menuHighlight);
        return b;
    };
    FlatButton8 = button("FlatButton8", 176, 200, QStringLiteral("创建数据库"));
    FlatButton5 = button("FlatButton5", 272, 200, QStringLiteral("统计数据"));
    FlatButton2 = button("FlatButton2", 176, 240, QStringLiteral("清空数据库"));
    FlatButton3 = button("FlatButton3", 272, 240, QStringLiteral("打印预览"));
    FlatButton7 = button("FlatButton7", 176, 280, QStringLiteral("模板修改"));
    FlatButton4 = button("FlatButton4", 272, 280, QStringLiteral("退出软件"));

    connect(FlatButton8, &TFlatButton::clicked, this, &TForm1::FlatButton8Click);
    connect(FlatButton5, &TFlatButton::clicked, this, &TForm1::FlatButton5Click);
    connect(FlatButton2, &TFlatButton::clicked, this, &TForm1::FlatButton2Click);
    connect(FlatButton3, &TFlatButton::clicked, this, &TForm1::FlatButton3Click);
    connect(FlatButton7, &TFlatButton::clicked, this, &TForm1::FlatButton7Click);
    connect(FlatButton4, &TFlatButton::clicked, this, &TForm1::FlatButton4Click);

    QWidget* order[] = {FlatMemo1,   FlatEdit4,   FlatEdit5,   FlatEdit6,   FlatEdit7,  FlatButton8,
                        FlatButton5, FlatButton2, FlatButton3, FlatButton7, FlatButton4};
    // Chains consecutive widgets, so Tab goes to the memo, then the edits from top to bottom, then
    // the buttons row by row.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// The order prefix, start, quantity, validity matches the field order used in createControls and
// FormCreate.
VoucherFields TForm1::fields() const {
    return {FlatEdit4->text(), FlatEdit5->text(), FlatEdit6->text(), FlatEdit7->text()};
}

void TForm1::FormCreate() {
    // A goods error is shown but the rest still loads; if opening the table throws, the error is
    // shown and the dataset stays without a table.
    const VoucherFiles::StartState state = files_.loadStartState();
    FlatMemo1->setLines(state.goods);
    FlatEdit4->setText(state.fields.prefix);
    FlatEdit5->setText(state.fields.start);
    FlatEdit6->setText(state.fields.quantity);
    FlatEdit7->setText(state.fields.validity);
    if (!state.goodsError.isEmpty())
        ui().showError(state.goodsError);
    try {
        table_->open();
        dataSource_->SetDataSet(&table_->dataset());
    } catch (const Exception& e) {
        ui().showError(e.message());
    }
}

// Both saves are tried even when the first throws. error receives the messages one per line, or an
// empty string, and must not be null.
bool TForm1::saveFiles(QString* error) {
    QStringList problems;
    try {
        files_.saveGoods(FlatMemo1->lines());
    } catch (const Exception& e) {
        problems.append(e.message());
    }
    try {
        files_.saveSettings(fields());
    } catch (const Exception& e) {
        problems.append(e.message());
    }
    *error = problems.join(u'\n');
    return problems.isEmpty();
}

// Returns whether the window may close: true after a good save, or when the user answers Yes.
bool TForm1::FormClose() {
    QString error;
    if (saveFiles(&error))
        return true;
    // Closing would lose the goods list or settings typed in this run: let the user decide.
    const auto answer =
        ui().messageBox(QStringLiteral("保存商品明细或设置失败：\n%1\n\n仍要退出吗？").arg(error),
                        title(), MessageIcon::Warning, platform::Yes | platform::No);
    return answer == platform::Yes;
}

// Reached both from the title bar and from FlatButton4 through close(), so every way of closing
// goes through the save.
void TForm1::closeEvent(QCloseEvent* event) {
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

// Builds records from the prefix, start and quantity fields. Cancelling keeps the records already
// written and skips the success message, as an exception does.
void TForm1::FlatButton8Click() {
    try {
        RecordProgress progress(this, QStringLiteral("正在创建提货单……"));
        table_->create(FlatEdit4->text(), FlatEdit5->text(), FlatEdit6->text(),
                       progress.callback());
        if (progress.canceled()) {
            showInfo(QStringLiteral("已取消，已创建的记录保留在数据库中。"));
            return;
        }
    } catch (const Exception& e) {
        ui().showError(e.message());
        return;
    }
    showInfo(QStringLiteral("数据库创建成功！"));
}

void TForm1::FlatButton3Click() {
    // The texts as they stand in the window now, saved or not.
    const QString error =
        loadVoucherTemplate(*report_, appFolder_, FlatEdit7->text(), FlatMemo1->lines());
    // A non-empty string from loadVoucherTemplate means the template could not be prepared, and
    // nothing is shown.
    if (!error.isEmpty()) {
        ui().showError(error);
        return;
    }
    report_->ShowReport(true);
}

void TForm1::FlatButton7Click() {
    // Cleared first so that, when the template file is missing, the designer opens on an empty
    // report rather than on what was loaded before.
    report_->Clear();
    {
        // A missing template is no error: the designer starts on an empty report. Only the
        // load is silent; the designer (and the template it saves) keeps the report's options.
        const QScopedValueRollback silent(report_->EngineOptions.NewSilentMode, report::simSilent);
        // When the block ends, NewSilentMode returns to the value it had before.
        report_->LoadFromFile(voucherTemplateFile(appFolder_));
    }
    report_->DesignReport(true, false);
}

void TForm1::FlatButton5Click() {
    try {
        // A failing count shows its error instead of the total.
        showInfo(QStringLiteral("共有%1条数据！").arg(table_->count()));
    } catch (const Exception& e) {
        ui().showError(e.message());
    }
}

void TForm1::FlatButton2Click() {
    try {
        RecordProgress progress(this, QStringLiteral("正在清空数据库……"));
        // clear returns false when there was nothing to remove; a successful clear shows no
        // message.
        if (!table_->clear(progress.callback()))
            showInfo(QStringLiteral("没有需要清除的数据！"));
    } catch (const Exception& e) {
        ui().showError(e.message());
    }
}

void TForm1::FlatButton4Click() {
    // close() sends a close event, so quitting can still be refused in FormClose.
    close();
}

} // namespace bw::voucher
