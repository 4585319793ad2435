// Jobs done one at a time, in the order given, on a thread of their own, so
// that a frame never waits on them: the garden's saves (app/GardenWriter.h)
// and the desktop's photos (app/PhotoAlbum_desktop.cpp). The thread starts
// with the first job and runs until finish, after which a job starts it
// again.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

template <class Job>
class JobThread {
  public:
    explicit JobThread(std::function<void(Job&)> work) : work(std::move(work)) {}
    // Finishes the jobs under way and waiting.
    ~JobThread() { finish(); }
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    // replaceWaiting: the job takes the place of those not yet begun.
    void submit(Job job, bool replaceWaiting) {
        std::lock_guard<std::mutex> lock(mutex);
        if (replaceWaiting) {
            waiting.clear();
        }
        waiting.push_back(std::move(job));
        if (!thread.joinable()) {
            stopping = false;
            thread = std::thread(&JobThread::run, this);
        }
        changed.notify_all();
    }

    // Jobs waiting or under way.
    std::size_t pending() {
        std::lock_guard<std::mutex> lock(mutex);
        return waiting.size() + (busy ? 1 : 0);
    }

    // Returns once every job handed over is done.
    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return !busy && waiting.empty(); });
    }

    // wait, then ends the thread.
    void finish() {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return !busy && waiting.empty(); });
            stopping = true;
            changed.notify_all();
        }
        if (thread.joinable()) {
            thread.join();
        }
    }

  private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || !waiting.empty(); });
            if (waiting.empty()) {
                return;
            }
            Job job = std::move(waiting.front());
            waiting.pop_front();
            busy = true;
            lock.unlock();
            work(job);
            lock.lock();
            busy = false;
            changed.notify_all();
        }
    }

    std::function<void(Job&)> work;
    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
    std::deque<Job> waiting;
    bool busy = false;
    bool stopping = false;
};
