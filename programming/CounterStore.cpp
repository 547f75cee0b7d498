/*
 * Loads and saves the run tally's three counters under fixed keys in the settings'
 * previous-set-value section. Each count is converted between the unsigned tally fields and the
 * store's ints.
 */
#include "programming/CounterStore.h"

namespace {
const char *const kTotal = "SumTotal";
const char *const kSuccess = "SumSuccess";
const char *const kFail = "SumFail";
} // namespace

TallyCounts loadTallyCounts(const SettingsStore &settings)
{
    const char *section = SettingsStore::kPreviousSetValue;
    return {uint32_t(settings.readInt(section, kTotal, 0)), uint32_t(settings.readInt(section, kSuccess, 0)),
            uint32_t(settings.readInt(section, kFail, 0))};
}

void saveTallyCounts(const SettingsStore &settings, const TallyCounts &counts)
{
    settings.writeInts(SettingsStore::kPreviousSetValue,
                       {{kTotal, int(counts.total)}, {kSuccess, int(counts.success)}, {kFail, int(counts.fail)}});
}
