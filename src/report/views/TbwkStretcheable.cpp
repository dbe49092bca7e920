/*
 * Registers TbwkStretcheable with the class system under its own name, deriving from TbwkView's
 * class information, with no added properties.
 */
#include "report/views/TbwkStretcheable.h"

namespace bw::report {

const ClassInfo& TbwkStretcheable::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkStretcheable>("TbwkStretcheable", &TbwkView::staticClassInfo()).build();
    return info;
}

} // namespace bw::report
