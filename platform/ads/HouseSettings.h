#pragma once
// How the house stand-ins behave, read from the settings at the moment of use:
//   ads.latency      seconds from a load request to its answer (0.5)
//   ads.fill         "always" (default), "never", or a probability 0..1 drawn
//                    from the stand-ins' own random source (seed ads.seed)
//   ads.failShow     1: every show fails to open full screen
//   ads.closeDelay   seconds until a full-screen ad's close button shows (3, at most 5)
//   ads.rewardSeconds  the rewarded countdown (5)
//   ads.bannerRetry  seconds before a banner that got no ad asks again (30)
//   video.latency, video.fill, video.failShow: the same for the video network,
//                    each falling back to its ads.* value; video.supported (1)
//   ads.enabled      0: no network fills at all (runs and pictures without ads)
//   ads.interstitialInterval  seconds of real time after a full-screen ad
//                    during which interstitial and app-open requests of both
//                    networks report no fill (120), as networks are set up
//                    for children's apps; the first run of a fresh install
//                    starts inside such an interval, so the first level a
//                    child opens shows none
//   ads.houseUrl     where a house ad leads, past the gate: the advertised
//                    game's store page
// Without internet (ty::Device::InternetReachable) nothing fills.
#include <string>

namespace ty::ads::House {

enum class Fill { Filled, NoFill, Offline };

// prefix is "ads" or "video".
double Latency(const std::string& prefix);
Fill DecideFill(const std::string& prefix);
bool FailShow(const std::string& prefix);
double CloseDelay();
double RewardSeconds();
double BannerRetry();
std::string ClickUrl();
// Whether interstitial and app-open ads are held back now.
bool FullScreenCapped();
// A full-screen ad went on screen: the interval starts again.
void NoteFullScreenShown();
// The probability of a fill that a fill setting names; false when it names none.
bool ParseFill(const std::string& text, double& probability);

}  // namespace ty::ads::House
