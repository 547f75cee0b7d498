/*
 * One table pairs each RunOptions field with its settings key. Loading and saving walk the same
 * five pairs in the same order.
 */
#include "programming/RunOptionsStore.h"

namespace {
const struct {
    const char *key;
    int RunOptions::*option;
} kKeys[] = {
    {"CheckBlank", &RunOptions::checkBlank},       {"CheckProgram", &RunOptions::checkProgram},
    {"CheckVerify", &RunOptions::checkVerify},     {"CheckErase", &RunOptions::checkErase},
    {"CheckEraseAll", &RunOptions::checkEraseAll},
};
} // namespace

RunOptions loadRunOptions(const SettingsStore &settings)
{
    RunOptions options;
    for (const auto &k : kKeys)
        options.*k.option = settings.readInt(SettingsStore::kPreviousSetValue, k.key, options.*k.option);
    return options;
}

void saveRunOptions(const SettingsStore &settings, const RunOptions &options)
{
    QList<std::pair<const char *, int>> values;
    for (const auto &k : kKeys)
        values.append({k.key, options.*k.option});
    // All five values go out in one writeInts call.
    settings.writeInts(SettingsStore::kPreviousSetValue, values);
}
