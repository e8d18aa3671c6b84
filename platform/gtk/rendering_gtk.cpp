/*
 * Turns a rendering policy, chosen through an environment variable, into WebKitGTK objects. The
 * memory limits and the cache model go into the web context, the acceleration into the settings
 * that views are made with. Small translators map the program's own enumerations to the engine's.
 */
#include "platform/gtk/rendering_gtk.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace qel::gtk {
namespace {

// Lets unique_ptr free the settings, which are a boxed type and not a GObject.
struct PressureFree {
  void operator()(WebKitMemoryPressureSettings* settings) const { webkit_memory_pressure_settings_free(settings); }
};
using PressurePtr = std::unique_ptr<WebKitMemoryPressureSettings, PressureFree>;

PressurePtr engine_pressure(const MemoryPressure& pressure) {
  PressurePtr settings(webkit_memory_pressure_settings_new());
  // The limit is in MiB; both thresholds are fractions of it, the conservative one below the
  // strict one.
  webkit_memory_pressure_settings_set_memory_limit(settings.get(), pressure.limit_mib);
  // The engine refuses a strict threshold at or below the conservative one: strict goes first.
  webkit_memory_pressure_settings_set_strict_threshold(settings.get(), pressure.strict);
  webkit_memory_pressure_settings_set_conservative_threshold(settings.get(), pressure.conservative);
  webkit_memory_pressure_settings_set_poll_interval(settings.get(), pressure.poll_seconds);
  return settings;
}

WebKitCacheModel engine_cache_model(CacheModel model) {
  switch (model) {
    case CacheModel::document_viewer: return WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER;
    case CacheModel::web_browser: return WEBKIT_CACHE_MODEL_WEB_BROWSER;
    case CacheModel::document_browser: return WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER;
  }
  // Reached only by a value outside the enumeration; with no default label, the compiler can still
  // warn of a case left out.
  return WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER;
}

WebKitHardwareAccelerationPolicy engine_acceleration(Acceleration acceleration) {
  switch (acceleration) {
    case Acceleration::never: return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
    case Acceleration::always: return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
    case Acceleration::on_demand: return WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
  }
  return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

}  // namespace

RenderingPolicy rendering_policy_from_environment() {
  const std::string name(kRenderingVariable);
  // getenv gives null for an unset variable, which is passed on as it is.
  ChosenRendering chosen = choose_rendering_policy(std::getenv(name.c_str()));
  if (chosen.warning) std::fprintf(stderr, "%s\n", chosen.warning->c_str());
  return chosen.policy;
}

GObjectPtr<WebKitWebContext> new_web_context(WebKitWebsiteDataManager* data, const RenderingPolicy& policy) {
  PressurePtr pressure = policy.memory_pressure ? engine_pressure(*policy.memory_pressure) : nullptr;
  if (pressure) webkit_website_data_manager_set_memory_pressure_settings(pressure.get());
  // The web processes' limits can only be given while the context is built, hence g_object_new
  // with properties. Without limits in the policy the property is left out and the engine's own
  // handling stands.
  auto context = adopt(WEBKIT_WEB_CONTEXT(
      pressure ? g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, "memory-pressure-settings",
                              pressure.get(), nullptr)
               : g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr)));
  webkit_web_context_set_cache_model(context.get(), engine_cache_model(policy.cache));
  return context;
}

GObjectPtr<WebKitSettings> new_view_settings(const RenderingPolicy& policy) {
  auto settings = adopt(webkit_settings_new());
  webkit_settings_set_hardware_acceleration_policy(settings.get(), engine_acceleration(policy.acceleration));
  return settings;
}

}  // namespace qel::gtk
