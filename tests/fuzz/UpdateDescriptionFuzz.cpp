// The version order is a total order: reflexive, antisymmetric and transitive over any three
// version texts, those of the input and those its update description lists. A description
// that parses says that every file it lists is there at its own version and at every older one.
#include "update/UpdateDescription.h"
#include "update/VersionOrder.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <array>

namespace {
int sign(int v)
{
    return (v > 0) - (v < 0);
}

void checkOrder(const QString &a, const QString &b, const QString &c)
{
    FUZZ_CHECK(compareVersions(a, a) == 0);
    FUZZ_CHECK(sign(compareVersions(a, b)) == -sign(compareVersions(b, a)));
    const int ab = compareVersions(a, b);
    const int bc = compareVersions(b, c);
    const int ac = compareVersions(a, c);
    if (ab <= 0 && bc <= 0)
        FUZZ_CHECK(ac <= 0);
    if ((ab < 0 && bc <= 0) || (ab <= 0 && bc < 0))
        FUZZ_CHECK(ac < 0);
    if (ab == 0)
        FUZZ_CHECK(sign(ac) == sign(bc));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    QList<QString> versions;
    for (int i = 0; i < 3; ++i)
        versions << QString::fromUtf8(in.piece());
    const QByteArray xml = in.rest();

    const std::optional<UpdateDescription> description = UpdateDescription::parse(xml);
    const QList<UpdateEntry> files = description ? description->files() : QList<UpdateEntry>();
    for (qsizetype i = 0; i < files.size() && i < 3; ++i)
        versions << files[i].version;

    std::array<int, 3> pick{0, 1, 2};
    for (qsizetype first = 0; first + 2 < versions.size(); first += 3) {
        do {
            checkOrder(versions[first + pick[0]], versions[first + pick[1]], versions[first + pick[2]]);
        } while (std::next_permutation(pick.begin(), pick.end()));
    }

    for (const UpdateEntry &file : files) {
        // A file without a name can't be asked for, nor can a name that did not survive as text.
        if (file.name.isEmpty() || file.name.contains(QChar::ReplacementCharacter))
            continue;
        FUZZ_CHECK(description->listsAtLeast(file.name, file.version));
        for (const QString &version : versions)
            if (compareVersions(file.version, version) >= 0)
                FUZZ_CHECK(description->listsAtLeast(file.name, version));
    }
    return 0;
}
