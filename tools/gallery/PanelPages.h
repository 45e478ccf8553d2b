#pragma once

#include "GalleryPages.h"

namespace gallery
{
// The pages of the sibling panels, each panel built round real kit controls.
std::vector<Shot> drawMonoBassPanelPage (kelo::testing::SiblingTestHost& host);
std::vector<Shot> drawMasterPanelPage (kelo::testing::SiblingTestHost& host);
std::vector<Shot> drawFilterPanelPage (kelo::testing::SiblingTestHost& host);
std::vector<Shot> drawSaturationPanelPage (kelo::testing::SiblingTestHost& host);
std::vector<Shot> drawBandTilePage (kelo::testing::SiblingTestHost& host);
std::vector<Shot> drawEffectTabsPage (kelo::testing::SiblingTestHost& host);
std::vector<Shot> drawStepsPanelPage (kelo::testing::SiblingTestHost& host);
} // namespace gallery
