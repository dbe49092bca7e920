#pragma once

namespace bw::report {
class TbwkDataSet;
}

namespace bw::designer {

// Keeps a database source's query open while the wizard reads its field definitions (names,
// display widths), which a closed query does not have; a query it opened is closed again when
// the scope ends. Opening errors propagate as bw::Exception.
class SourceFieldsScope {
public:
    explicit SourceFieldsScope(report::TbwkDataSet* source);
    ~SourceFieldsScope();
    SourceFieldsScope(const SourceFieldsScope&) = delete;
    SourceFieldsScope& operator=(const SourceFieldsScope&) = delete;

private:
    report::TbwkDataSet* opened_ = nullptr;
};

} // namespace bw::designer
