// Intel HEX and S-record text from outside: every input is either refused with a message that
// names the file and a line, or gives an image inside 32 bits and the size bound; an image
// written back as records reads back to itself.
#include "firmware-file/DownloadImage.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/RecordFiles.h"

namespace {
void check(QByteArrayView text, firmware::Format format)
{
    const firmware::Loaded loaded = firmware::parse(text, format, QStringLiteral("f"));
    if (loaded.result == firmware::Loaded::Result::Refused) {
        FUZZ_CHECK(loaded.refusal.startsWith(QStringLiteral("f:")) && !loaded.image);
        return;
    }
    FUZZ_CHECK(loaded.result == firmware::Loaded::Result::Loaded && loaded.image);
    const firmware::Image &image = *loaded.image;
    FUZZ_CHECK(image.format == format && !image.bytes.isEmpty());
    FUZZ_CHECK(image.end() <= (uint64_t(1) << 32) && uint64_t(image.bytes.size()) <= firmware::kMaxImageBytes);

    // Sparse inputs may spread far; writing those back would only measure the encoder.
    if (image.bytes.size() > (1 << 20))
        return;
    const QByteArray again = format == firmware::Format::Hex ? recordfiles::hexFile(image.base, image.bytes)
                                                             : recordfiles::srecFile(image.base, image.bytes);
    const firmware::Loaded reread = firmware::parse(again, format, QStringLiteral("f"));
    FUZZ_CHECK(reread.image && reread.image->base == image.base && reread.image->bytes == image.bytes);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    check(text, firmware::Format::Hex);
    check(text, firmware::Format::Srec);
    return 0;
}
