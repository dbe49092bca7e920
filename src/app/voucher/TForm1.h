#pragma once

#include "app/voucher/VoucherFiles.h"

#include <QWidget>
#include <memory>

class QLabel;

namespace bw::controls {
class TFlatButton;
class TFlatEdit;
class TFlatMemo;
} // namespace bw::controls

namespace bw::designer {
class TbwkDesigner;
}

namespace bw::report {
class TbwkDBDataset;
class TbwkReport;
} // namespace bw::report

namespace bw::voucher {

class VoucherTable;

// The voucher tool's main window: the goods list, the four voucher fields and the buttons that
// create, count and clear the voucher records. Its files live in the app folder.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(const QString& appFolder, QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls, named as in the window's design.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    controls::TFlatMemo* FlatMemo1 = nullptr;
    controls::TFlatEdit* FlatEdit4 = nullptr;
    controls::TFlatEdit* FlatEdit5 = nullptr;
    controls::TFlatEdit* FlatEdit6 = nullptr;
    controls::TFlatEdit* FlatEdit7 = nullptr;
    controls::TFlatButton* FlatButton8 = nullptr; // 创建数据库
    controls::TFlatButton* FlatButton5 = nullptr; // 统计数据
    controls::TFlatButton* FlatButton2 = nullptr; // 清空数据库
    controls::TFlatButton* FlatButton3 = nullptr; // 打印预览
    controls::TFlatButton* FlatButton7 = nullptr; // 模板修改
    controls::TFlatButton* FlatButton4 = nullptr; // 退出软件

    // The report document of the voucher layout and the data source over the voucher records,
    // which templates reach by the name "bwkDBDataset1".
    report::TbwkReport* bwkReport1() const { return report_.get(); }
    report::TbwkDBDataset* bwkDBDataset1() const { return dataSource_.get(); }
    // The designer's defaults for new pages and objects: Arial −13, 10 mm margins, A4 portrait.
    designer::TbwkDesigner* bwkDesigner1() const { return designer_.get(); }

    const QString& appFolder() const { return appFolder_; }
    VoucherTable& table() { return *table_; }

    void FormCreate();
    // Saves the goods list and the settings; false when saving failed and the user chose to stay.
    bool FormClose();
    void FlatButton8Click();
    void FlatButton5Click();
    void FlatButton2Click();
    // 打印预览: the voucher template with the validity line and the goods list, prepared from the
    // records into the preview window.
    void FlatButton3Click();
    // 模板修改: the voucher template (none when the file is missing) in the designer, modally;
    // the designer saves the file itself.
    void FlatButton7Click();
    void FlatButton4Click();

    VoucherFields fields() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    bool saveFiles(QString* error);

    QString appFolder_;
    VoucherFiles files_;
    std::unique_ptr<VoucherTable> table_;
    // After the table: freed first, while the dataset they use still exists.
    std::unique_ptr<report::TbwkDBDataset> dataSource_;
    std::unique_ptr<report::TbwkReport> report_;
    std::unique_ptr<designer::TbwkDesigner> designer_;
};

} // namespace bw::voucher
