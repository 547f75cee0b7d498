/*
 * The checksum conflict is tested first, so options with both report CheckSumWithoutVerify.
 */
#include "programming/StepConflicts.h"

std::optional<StepConflict> stepConflict(const RunOptions &options, bool checkSum)
{
    if (checkSum && !options.checkVerify)
        return StepConflict::CheckSumWithoutVerify;
    if (options.checkBlank && !options.checkErase)
        return StepConflict::BlankWithoutSectorErase;
    return std::nullopt;
}
