#pragma once
/// The boosters hand game time back the moment they remove cubes, before
/// their own closing has ended, so that the pile settles into the gaps while
/// the pop-up fades. Kept in one place so the rule follows wherever the time
/// scale is decided.

namespace pellix {

void ResumeGameTimeForBooster();

}  // namespace pellix
