#pragma once

// The driven viewer with the four stars of picked.star as the scene's star list (owned by the
// fixture), nothing picked and the anchor at its start-up place.

#include "starlist/starlist.h"
#include "tools/kelvanor/core/tests/drivenviewer.h"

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
