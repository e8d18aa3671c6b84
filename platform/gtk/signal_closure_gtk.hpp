#pragma once
// Connects a C++ callable to a GObject signal. The signal's own arguments, without the
// trailing user data, are the callable's parameters; the callable lives as long as the
// connection.

#include <glib-object.h>

#include <utility>

namespace qel::gtk {

template <typename Fn>
struct SignalTrampoline : SignalTrampoline<decltype(&Fn::operator())> {};

template <typename C, typename R, typename... Args>
struct SignalTrampoline<R (C::*)(Args...) const> {
  static R call(Args... args, gpointer data) { return (*static_cast<C*>(data))(args...); }
};

template <typename C, typename R, typename... Args>
struct SignalTrampoline<R (C::*)(Args...)> {
  static R call(Args... args, gpointer data) { return (*static_cast<C*>(data))(args...); }
};

template <typename Fn>
gulong connect_closure(gpointer instance, const char* signal, Fn fn) {
  return g_signal_connect_data(
      instance, signal, G_CALLBACK(&SignalTrampoline<Fn>::call), new Fn(std::move(fn)),
      [](gpointer data, GClosure*) { delete static_cast<Fn*>(data); }, GConnectFlags(0));
}

}  // namespace qel::gtk
