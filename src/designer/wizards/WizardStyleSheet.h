#pragma once

#include <memory>

namespace bw::report {
class TbwkStyleSheet;
}

namespace bw::designer {

// The standard wizard's style sets: the file "wizstyle.xml" in the program's folder when there
// is one, else the four built-in sets ("Bellwork", "Standard", "Soft gray", "Corporate"), each
// with the styles "Title", "Header", "Group header", "Data", "Group footer" and "Header line".
std::unique_ptr<report::TbwkStyleSheet> WizardStyleSheet();
std::unique_ptr<report::TbwkStyleSheet> BuiltInWizardStyleSheet();

} // namespace bw::designer
