#pragma once
// The web and store addresses of the build, kept in assets/links.json:
//   { "privacyPolicy": "https://...", "terms": "https://...", "store": "market://details?id=..." }
#include <optional>
#include <string>
#include <string_view>

namespace hc {

class World;

inline constexpr std::string_view kLinksFile = "links.json";
inline constexpr std::string_view kPrivacyPolicyLink = "privacyPolicy";
inline constexpr std::string_view kTermsLink = "terms";
inline constexpr std::string_view kStoreLink = "store";
inline constexpr std::string_view kPromoOneLink = "promoOne";  // cross-promotion store pages
inline constexpr std::string_view kPromoTwoLink = "promoTwo";
inline constexpr std::string_view kMoreAppsLink = "moreApps";    // the maker's developer page
inline constexpr std::string_view kStoreBaseLink = "storeBase";  // the app store's web address
inline constexpr std::string_view kPackageLink = "package";      // this game's package identifier
inline constexpr std::string_view kProductLink = "product";      // this game's product name

// The address stored under `key` in the links file of `world`'s assets folder. A missing file is
// one warning; a broken file or a missing or non-text entry is one error naming the file and the
// place in it. Either way the result is empty and the caller does nothing.
std::optional<std::string> ReadStoreLink(World& world, std::string_view key);
// The same from the file's text; `file` names it in the error line.
std::optional<std::string> StoreLinkFromText(std::string_view text, std::string_view file,
                                             std::string_view key);

// Opens the address stored under `key` through the platform; false when there is none.
bool OpenStoreLink(World& world, std::string_view key);

}  // namespace hc
