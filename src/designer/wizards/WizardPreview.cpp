/*
 * Renders the wizard preview by building a standard report into a temporary sample report. The
 * report uses a fixed user data set with three fields, all shown as columns, and its page is drawn
 * onto a white image.
 */
#include "designer/wizards/WizardPreview.h"

#include "platform/Canvas.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkReport.h"
#include "report/views/PageDrawing.h"

#include <QPainter>

namespace bw::designer {

using namespace bw::report;

QImage WizardSampleImage(TbwkWizardLayout layout, const TbwkStyles* styles, QSize size) {
    TbwkReport sample;
    auto* page = new TbwkReportPage(&sample);
    page->SetParent(&sample);
    page->SetName(QStringLiteral("Page1"));
    TbwkUserDataSet source;
    source.SetUserName(QStringLiteral("Sample"));
    source.Fields = {QStringLiteral("Field1"), QStringLiteral("Field2"), QStringLiteral("Field3")};
    TbwkStdReportPlan plan;
    plan.source = &source;
    plan.columns = source.Fields;
    plan.layout = layout;
    plan.styles = styles;
    BuildStdReport(sample, plan);

    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
    // The scale is image width over page width, times 1.5; 320 px over a page width of 800 gives
    // 0.6. The max with 1.0 avoids dividing by zero.
    DrawTemplatePage(canvas, *page, double(size.width()) / std::max(page->Width(), 1.0) * 1.5);
    return image;
}

} // namespace bw::designer
