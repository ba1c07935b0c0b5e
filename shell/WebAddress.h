#pragma once

namespace qrx {

/// The download site. A reserved example domain: this build names no real maker.
inline constexpr const char* kDownloadSiteHost = "quorax.example";
inline constexpr const char* kDownloadSiteAddress = "http://quorax.example/download";
/// The product's web address, shown on the start-up window and in the about box.
inline constexpr const char* kProductWebAddress = "www.quorax.example";

} // namespace qrx
