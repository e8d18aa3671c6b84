/*
 * Turns the configured feed addresses into at most one update record, then fetches and checks the
 * package that record names. build rejects an unusable configuration, so the later steps can rely
 * on an endpoint and a key being set. The caller passes the record from check to download and then
 * to verify; downloaded bytes are unverified until that last step. The record carries copies of
 * the settings and install data, and the three steps leave the updater unchanged.
 */
#include "platform/facilities/updater/updater.hpp"

#include <nlohmann/json.hpp>

#include "platform/facilities/network/http_client.hpp"
#include "platform/facilities/network/reason_phrase.hpp"
#include "platform/facilities/updater/minisign.hpp"
#include "platform/facilities/updater/placeholders.hpp"
#include "platform/facilities/updater/release_record.hpp"

namespace qel::updater {
namespace {

using network::http_get;
using network::HttpLimits;

// The feed and package requests differ only in size cap and total time; the timeouts and minimum
// rate are shared.
HttpLimits limits_of(const UpdaterSettings& settings, std::size_t max_bytes, std::chrono::milliseconds time_limit) {
  HttpLimits limits{settings.ca_file, settings.connect_timeout, settings.stall_timeout, max_bytes, time_limit};
  limits.min_rate = settings.min_rate;
  limits.min_rate_window = settings.min_rate_window;
  return limits;
}

bool is_success(long status) { return status >= 200 && status < 300; }

// Malformed JSON becomes an Error instead of an exception, so check can move on to the next
// endpoint.
Result<ReleaseRecord> read_release(const std::vector<std::uint8_t>& body) {
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(body.begin(), body.end());
  } catch (const nlohmann::json::exception& e) {
    return Error{e.what()};
  }
  return decode_release_record(json);
}

}  // namespace

Result<Updater> Updater::build(UpdaterConfig config) {
  const UpdaterSettings& settings = config.settings;
  if (settings.endpoints.empty()) return Error{"Updater does not have any endpoints set."};
  for (const std::string& endpoint : settings.endpoints)
    if (network::is_plain_address(endpoint))
      return Error{"The configured updater endpoint must use a secure protocol like `https`."};
  // A bare name such as app has no parent path and is refused like the empty path that
  // register_updater leaves when the executable is unknown.
  if (config.install.executable.empty() || !config.install.executable.has_parent_path())
    return Error{"Failed to determine updater package extract path."};
  if (settings.pubkey.empty())
    return Error{"Updates are not available in this build."};
  return Updater(std::move(config));
}

Result<std::optional<UpdateRecord>> Updater::check(std::stop_token stop) const {
  const std::string current = config_.current_version.to_string();
  const HttpLimits limits = limits_of(config_.settings, config_.settings.max_feed_bytes, config_.settings.feed_time_limit);
  std::optional<Error> failure;
  std::optional<ReleaseRecord> release;
  // Endpoints are tried in order and the first release that decodes wins, even if a later feed has
  // a newer one. When none does, the last recorded failure is returned.
  for (const std::string& endpoint : config_.settings.endpoints) {
    const std::string url = substitute_placeholders(endpoint, current, config_.target);
    auto response = http_get({url, {{"Accept", "application/json"}}}, limits, stop);
    if (!response) {
      failure = Error{response.error()};
      continue;
    }
    // 204 is an answer, not a failure: it ends the search without asking the remaining endpoints.
    if (response.value().status == 204) return std::optional<UpdateRecord>{};
    // Such a status leaves failure as it was, so an error from another endpoint can still be
    // reported.
    if (!is_success(response.value().status)) continue;
    auto decoded = read_release(response.value().body);
    if (!decoded) {
      failure = Error{decoded.error()};
      continue;
    }
    release = decoded.take();
    failure.reset();
    break;
  }
  if (!release) return failure.value_or(Error{"Could not fetch a valid release JSON from the remote"});

  // Looked up before the versions are compared, so a failed lookup is an error even when the
  // release is not newer.
  auto entry = select_package(*release, config_.target);
  if (!entry) return Error{entry.error()};
  if (compare_with_build(release->version, config_.current_version) <= 0) return std::optional<UpdateRecord>{};
  return std::optional<UpdateRecord>(UpdateRecord{release->version.to_string(), current, entry.value().url,
                                                  entry.value().signature, release->notes, release->pub_date,
                                                  config_.settings, config_.install});
}

Result<std::vector<std::uint8_t>> Updater::download(const UpdateRecord& record, std::stop_token stop) const {
  auto response = http_get({record.download_url, {{"Accept", "application/octet-stream"}}},
                           limits_of(record.settings, record.settings.max_package_bytes, record.settings.package_time_limit), stop);
  if (!response) return Error{response.error()};
  const long status = response.value().status;
  if (!is_success(status))
    return Error{"`Download request failed with status: " + std::to_string(status) + " " +
                 std::string(network::reason_phrase(status).value_or("<unknown status code>")) + "`"};
  return response.take().body;
}

Status Updater::verify(const UpdateRecord& record, std::span<const std::uint8_t> package) const {
  return verify_minisign(package, record.settings.pubkey, record.signature);
}

}  // namespace qel::updater
