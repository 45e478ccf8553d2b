#pragma once

namespace qm
{
/** One second-order section in transposed direct form II: five coefficients with a0 normalised to
    1, and the section's two states. A default section is the identity. A filter that keeps its
    states apart (in vector lanes, one per band) uses the coefficients alone.
*/
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;
};
} // namespace qm
