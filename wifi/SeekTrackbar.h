// The video player's position trackbar. A press on the channel puts the knob under the pointer
// and takes it there for a drag, as players do, instead of paging towards the pointer; a press
// on the knob takes it as it stands. Either way the parent hears where the knob was let go
// (TB_THUMBPOSITION) when the button comes up.
//
// While the button is down the knob is the operator's: Held() says so, and the owner that moves
// the knob to follow the playing position leaves it alone meanwhile, so that the knob neither
// jumps away from the pointer nor is let go somewhere else than where it was dropped.
#pragma once

#include "platform/mfc/AfxCmn.h"

class CSeekTrackbar : public CSliderCtrl {
public:
    bool Held() const { return m_held; }
    // The trackbar's value under `point` (client coordinates) along its channel, clamped to
    // the range.
    int ValueAt(POINT point) const;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    bool m_held = false;
};
