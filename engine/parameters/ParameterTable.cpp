/*
 * Copies each parameter table ID into one list in row order, so an ID's position in the list
 * equals its table index.
 */
#include "ParameterTable.h"

namespace qm
{
const juce::StringArray& parameterIdList()
{
    static const juce::StringArray ids = []
    {
        juce::StringArray result;

        for (const auto& spec : parameterTable)
            result.add (spec.id);

        return result;
    }();

    return ids;
}
} // namespace qm
