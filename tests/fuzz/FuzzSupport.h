#pragma once

// What the fuzz targets share: the application object the libraries expect (offscreen, no
// display), the built-in resources, and a scratch folder for targets that go through files.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace bw::report {
class TbwkPreviewPages;
}

namespace bw::fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Draws the first pages (count at the most) into a small image, as a thumbnail strip would.
void drawFirstPages(bw::report::TbwkPreviewPages& pages, int count);

// A file of that name in this process's scratch folder (removed when the process ends).
QString scratchFile(const QString& name);

} // namespace bw::fuzz
