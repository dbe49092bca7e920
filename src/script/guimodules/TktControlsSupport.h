#pragma once

// What the files of the script controls share.
#include "script/guimodules/TktControls.h"

namespace bw::script {

// The description of a control with a caption: creatable, with its Caption property.
template <class T> ClassBuilder<T> captioned(const char* name, const ClassInfo* parent) {
    ClassBuilder<T> b(QString::fromLatin1(name), parent);
    b.template creatable<Component>();
    b.string("Caption", &T::caption, &T::setCaption, "TCaption");
    return b;
}

// The abstract classes between a control and TWinControl that scripts know by name.
const ClassInfo& customComboBoxInfo();
const ClassInfo& customListBoxInfo();
const ClassInfo& scrollingWinControlInfo();
const ClassInfo& customFormInfo();

} // namespace bw::script
