#pragma once

#include "firmware-file/DownloadImage.h"
#include "firmware-file/LineReader.h"

#include <optional>

namespace firmware {

// Lays a record file's data out as one image in two passes over its lines: the first finds the
// span of the data, the second fills an image of exactly that span. Memory is the image and a
// bit per byte of it, whatever the text holds. `name` is what refusals call the file; nothing
// when the reading was abandoned.
std::optional<Loaded> assembleImage(LineReader &lines, Format format, const QString &name);

} // namespace firmware
