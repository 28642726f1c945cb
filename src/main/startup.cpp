#include "startup.h"

#include "app_config.h"
#include "net/quic_transport.h"
#include "room/setup.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace skarvel {

namespace {

struct ContextJob {
  std::shared_ptr<const AppContext> context;
  std::string error;
};

void* build_context(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  try {
    job->context = app_context();
  } catch (const std::exception& e) {
    job->error = e.what();
  } catch (...) {
    job->error = "unknown error";
  }
  return nullptr;
}

// Starts the context job on a thread with an 8 MiB stack and waits for it.
// Answers false when the thread cannot be made.
bool run_context_thread(ContextJob& job) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  bool ok = pthread_attr_setstacksize(&attr, kContextStack) == 0 &&
            pthread_create(&thread, &attr, build_context, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!ok) return false;
  pthread_setname_np(thread, "gen-context");
  pthread_join(thread, nullptr);
  return true;
}

// The asynchronous runtime: an io_context run by a pool of worker threads for
// as long as this object lives.
class Runtime {
 public:
  Runtime() : guard_(asio::make_work_guard(io_)) {
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    for (unsigned i = 0; i < n; ++i) workers_.emplace_back([this] { io_.run(); });
  }
  ~Runtime() {
    guard_.reset();
    io_.stop();  // tasks still waiting when the window has closed are dropped
  }
  asio::io_context& io() { return io_; }

 private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_;
  std::vector<std::jthread> workers_;  // declared last: joined before io_ goes
};

int fatal(const std::string& message) {
  std::cerr << message << std::endl;
  return kFatalExit;
}

}  // namespace

int start(CommandFn handler, webview::TestHooks hooks) {
  Builder builder;
  try {
    builder.plugin(updater_plugin());
  } catch (const std::exception& e) {
    return fatal(e.what());
  }
  auto app = std::make_shared<App>();
  // Squad rooms run over QUIC; hosts bind any free port and register at their
  // home relays among the build's list, where guests find them by id.
  net::QuicOptions quic;
  quic.relays = app_config().relays;
  app->room_setup = std::make_shared<room::RoomSetup>(
      room::RoomSetup{std::make_shared<net::QuicTransport>(std::move(quic)), room::RoomLimits{}});
  builder.manage(std::move(app));
  builder.invoke_handler(std::move(handler));
  builder.test_hooks(hooks);

  ContextJob job;
  if (!run_context_thread(job)) return fatal("unable to create thread with 8MiB stack");
  if (!job.context) return fatal("the generated context failed during creation: " + job.error);

  try {
    Runtime runtime;
    builder.run(job.context, runtime.io());
  } catch (const std::exception& e) {
    return fatal(std::string("Skarvel could not start: ") + e.what());
  }
  return 0;
}

}  // namespace skarvel
