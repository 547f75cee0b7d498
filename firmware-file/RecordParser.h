#pragma once

#include "firmware-file/FirmwareImage.h"

namespace firmware {

// Intel HEX or Motorola S-record text into its image. Every record's checksum is checked, and the
// file must close with its end record, so a file cut short is refused rather than programmed in
// part.
Loaded parseRecords(QByteArrayView text, Format format, const QString &name);

} // namespace firmware
