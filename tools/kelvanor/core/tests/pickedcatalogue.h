#pragma once

// The driven viewer with the four stars of picked.star and their spanning tree as the scene's
// star list (owned by the fixture), nothing picked and the anchor at its start-up place; and a
// view from the Sun.

#include "starlist/starlist.h"
#include "tools/kelvanor/core/tests/drivenviewer.h"
#include "tools/kelvanor/core/view.h"

#include <cmath>
#include <memory>

class PickedCatalogueViewer : public DrivenViewer {
protected:
    void SetUp() override
    {
        DrivenViewer::SetUp();
        savedList_ = starList;
        list_ = std::make_unique<StarList>();
        static char file[] = KEL_TEST_DATA_DIR "/picked.star";
        char* files[] = {file};
        testing::internal::CaptureStderr();
        ASSERT_EQ(list_->readStarFiles(1, files, 1, true), 1);
        testing::internal::GetCapturedStderr();
        // As the scene builds it at start-up: the miniature windows' nearest stars use it.
        ASSERT_EQ(list_->buildMST(nullptr), 1);
        starList = list_.get();
        starPicked = 0;
        pickedStar = StarObj{};
        anchorStar = StarObj{};
        anchorStar.hd = -2;
        anchorStar.pos = {1.0, 0.0, 0.0, 16.4894};  // one parsec along galactic x
    }
    void TearDown() override
    {
        starList = savedList_;
        DrivenViewer::TearDown();
    }

    // From the Sun, scene units of 10^16 m, looking along dir with up (0, 0, 1), or (0, 1, 0)
    // when looking along z.
    void viewFromTheSun(const double dir[3])
    {
        ViewRecord v = getDefaultView();
        v.viewPos = {0.0, 0.0, 0.0, 16.0};
        for (int i = 0; i < 3; ++i)
            v.viewDir[i] = dir[i];
        const bool alongZ = std::fabs(dir[2]) > 0.9;
        v.viewUp[0] = 0.0, v.viewUp[1] = alongZ ? 1.0 : 0.0, v.viewUp[2] = alongZ ? 0.0 : 1.0;
        setView(&v);
    }

    StarObj recordByHD(int hd)
    {
        StarObj s{};
        EXPECT_EQ(starList->getStarByHD(&s, hd), 1) << hd;
        return s;
    }

private:
    StarList* savedList_ = nullptr;
    std::unique_ptr<StarList> list_;
};
