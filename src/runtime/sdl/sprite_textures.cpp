/*
 * Finds or makes the texture for a sprite file at a given pixel size. Get looks the file up in
 * images_, loads it on first use, turns the size into a step and returns the picture of that step,
 * calling Rasterise when there is none. Rasterise prefers a surface that the workers of the one
 * shared Prefetch have drawn and otherwise draws it on the spot. Workers handle just files and
 * surfaces; textures are made in Upload, on the thread that calls Get.
 */
#include "runtime/sdl/sprite_textures.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "runtime/engine/engine.h"
#include "runtime/ui/sprite_atlas.h"

namespace tarn::sdl {
namespace {

constexpr int kStepsPerOctave = 4;
constexpr int kMinStep = -6 * kStepsPerOctave;  // 1/64 of the natural size
constexpr size_t kPicturesPerImage = 6;         // sizes kept per file, the least used go first

constexpr int kDefaultMaxTextureSize = 4096;
constexpr unsigned kMostPrefetchThreads = 4;

bool EndsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool ReadSvg(const std::string& path, SvgDocument& svg, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  svg.text = std::move(text).str();
  // Reading through rdbuf leaves the state of in as the opening set it, so a file that opened but
  // has no usable size gets the first reason.
  if (!in || !ui::ReadSvgSize(svg.text, svg.naturalSize)) {
    why = in ? "no width and height on its <svg>" : "cannot open the file";
    return false;
  }
  return true;
}

// The size step at which a picture of that natural size covers those pixels.
int StepFor(Vector2 naturalSize, float pixelWidth, float pixelHeight) {
  // The larger ratio wins, so the picture covers both sides. A 100x100 picture wanted at 150x150
  // needs 1.5; log2 of that times 4 is 2.34, rounded up to step 3, a scale of 1.68. The 1e-3 keeps
  // an exact fit, such as a doubling at step 4, from slipping to the next step through float
  // rounding, and the 1e-6 keeps log2 away from zero.
  const float needed = std::max(pixelWidth / naturalSize.x, pixelHeight / naturalSize.y);
  return std::max(
      kMinStep,
      static_cast<int>(std::ceil(std::log2(std::max(needed, 1e-6f)) * kStepsPerOctave - 1e-3f)));
}

SDL_Surface* DrawSvg(const SvgDocument& svg, int step, int maxTextureSize) {
  const float scale = std::exp2(static_cast<float>(step) / kStepsPerOctave);
  const int w =
      std::clamp(static_cast<int>(std::ceil(svg.naturalSize.x * scale)), 1, maxTextureSize);
  const int h =
      std::clamp(static_cast<int>(std::ceil(svg.naturalSize.y * scale)), 1, maxTextureSize);
  // The stream reads svg.text in place, so the text must outlive it; the loader does not close the
  // stream, hence the SDL_RWclose.
  SDL_RWops* source = SDL_RWFromConstMem(svg.text.data(), static_cast<int>(svg.text.size()));
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(source, w, h);
  SDL_RWclose(source);
  return surface;
}

// The pictures asked for ahead, rasterised by a few worker threads, the largest first.
struct Prefetch {
  // Owns its surface until TakePrefetched hands it to the caller or Drop frees it.
  struct Picture {
    int step = 0;
    SDL_Surface* surface = nullptr;
  };
  // One file with the sizes wanted of it. Workers write pictures and done under the lock; path and
  // pixelSizes stay as they were when the workers started.
  struct Job {
    std::string path;
    std::vector<Vector2> pixelSizes;
    bool done = false;
    std::vector<Picture> pictures;
  };

  std::mutex lock;
  std::condition_variable finished;
  std::vector<Job> jobs;  // not resized while the workers run
  size_t next = 0;
  std::vector<std::thread> workers;

  ~Prefetch() { Drop(); }

  // Waits for the workers and frees what nothing took.
  void Drop() {
    // Joining comes first because the rest touches jobs without the lock. The workers are not
    // cancelled: they finish the whole queue, so a call here can take as long as the drawing that
    // is left.
    for (std::thread& worker : workers) worker.join();
    for (Job& job : jobs)
      for (Picture& picture : job.pictures) SDL_FreeSurface(picture.surface);
    workers.clear();
    jobs.clear();
    next = 0;
  }

  // Body of each worker. The lock covers claiming a job and publishing its result, not the reading
  // and drawing between, so several files are drawn at once. The reference to the job survives the
  // unlocked stretch because jobs keeps its size.
  void Work() {
    std::unique_lock held(lock);
    while (next < jobs.size()) {
      Job& job = jobs[next++];
      held.unlock();
      std::vector<Picture> pictures;
      SvgDocument svg;
      if (std::string why; ReadSvg(job.path, svg, why))
        for (Vector2 pixels : job.pixelSizes) {
          const int step = StepFor(svg.naturalSize, pixels.x, pixels.y);
          // Two sizes can round to one step; a second surface for it would be wasted work.
          if (std::ranges::any_of(pictures, [&](const Picture& p) { return p.step == step; }))
            continue;
          if (SDL_Surface* surface = DrawSvg(svg, step, kDefaultMaxTextureSize))
            pictures.push_back({step, surface});
        }
      held.lock();
      job.pictures = std::move(pictures);
      // Set even when the file could not be read or drawn, as otherwise TakePrefetched would wait
      // for ever.
      job.done = true;
      finished.notify_all();
    }
  }
};

Prefetch& Prefetched() {
  static Prefetch prefetch;
  return prefetch;
}

// The picture asked for ahead for that file and step, once it is drawn; null if none was.
SDL_Surface* TakePrefetched(const std::string& path, int step) {
  Prefetch& prefetch = Prefetched();
  std::unique_lock held(prefetch.lock);
  auto job = std::ranges::find(prefetch.jobs, path, &Prefetch::Job::path);
  if (job == prefetch.jobs.end()) return nullptr;
  // Waiting for a drawing under way is better than starting the same one again; the wait lets go
  // of the lock so that the worker can publish.
  prefetch.finished.wait(held, [&] { return job->done; });
  auto picture = std::ranges::find(job->pictures, step, &Prefetch::Picture::step);
  if (picture == job->pictures.end()) return nullptr;
  SDL_Surface* surface = picture->surface;
  // The caller now owns the surface, and with the entry gone Drop cannot free it a second time.
  job->pictures.erase(picture);
  return surface;
}

}  // namespace

void PrefetchSprites(const std::vector<SpriteWanted>& wanted) {
  Prefetch& prefetch = Prefetched();
  // The old workers must have ended before jobs is filled again, since they read it.
  prefetch.Drop();
  // Grouped by path so that each file is read once and TakePrefetched finds all its sizes in one
  // job.
  std::map<std::string, Prefetch::Job> byPath;
  for (const SpriteWanted& sprite : wanted) {
    if (!EndsWith(sprite.path, ".svg") || sprite.pixelWidth < 0.05f || sprite.pixelHeight < 0.05f)
      continue;
    Prefetch::Job& job = byPath[sprite.path];
    job.path = sprite.path;
    job.pixelSizes.push_back({sprite.pixelWidth, sprite.pixelHeight});
  }
  for (auto& [path, job] : byPath) prefetch.jobs.push_back(std::move(job));
  auto area = [](const Prefetch::Job& job) {
    float most = 0;
    for (Vector2 size : job.pixelSizes) most = std::max(most, size.x * size.y);
    return most;
  };
  // Sorted before any worker starts; afterwards the order has to stay, because workers claim jobs
  // by index.
  std::ranges::sort(prefetch.jobs, [&](const auto& a, const auto& b) { return area(a) > area(b); });
  // Leaves one hardware thread to the caller: 8 give 4 workers, 4 give 3, and an unknown count,
  // reported as 0, gives 1.
  const unsigned threads =
      std::clamp(std::thread::hardware_concurrency(), 2u, kMostPrefetchThreads + 1) - 1;
  for (unsigned i = 0; i < threads && i < prefetch.jobs.size(); ++i)
    prefetch.workers.emplace_back([&prefetch] { prefetch.Work(); });
}

size_t PrefetchedSpritesWaiting() {
  Prefetch& prefetch = Prefetched();
  std::unique_lock held(prefetch.lock);
  size_t waiting = 0;
  for (const Prefetch::Job& job : prefetch.jobs) {
    // Waits job by job, so the sum is taken over finished jobs whatever order they end in.
    prefetch.finished.wait(held, [&] { return job.done; });
    waiting += job.pictures.size();
  }
  return waiting;
}

void DropPrefetchedSprites() {
  Prefetched().Drop();
}

SpriteTextures::SpriteTextures(SDL_Renderer* renderer)
    : renderer_(renderer), maxTextureSize_(kDefaultMaxTextureSize) {
  SDL_RendererInfo info;
  // A reported limit of 0 means the renderer names none, and the default stays.
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 &&
      info.max_texture_height > 0)
    maxTextureSize_ = std::min({maxTextureSize_, info.max_texture_width, info.max_texture_height});
}

// The renderer must still exist here, since destroying it frees its textures too.
SpriteTextures::~SpriteTextures() {
  Clear();
}

void SpriteTextures::Clear() {
  for (auto& [path, image] : images_)
    for (Picture& picture : image.pictures) SDL_DestroyTexture(picture.texture);
  // Erasing the entries also forgets failures, so the next Get reads such files again.
  images_.clear();
}

size_t SpriteTextures::Rasterisations(const std::string& path) const {
  auto it = images_.find(path);
  return it == images_.end() ? 0 : it->second.pictures.size();
}

// Takes ownership of the surface and frees it whether or not a texture comes of it. Null passes
// through, so a loader's result can be handed in directly.
SDL_Texture* SpriteTextures::Upload(SDL_Surface* surface) {
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

bool SpriteTextures::Load(const std::string& path, Image& image, std::string& why) {
  image.isSvg = EndsWith(path, ".svg");
  if (!image.isSvg) {
    SDL_Texture* texture = Upload(IMG_Load(path.c_str()));
    if (!texture) {
      why = IMG_GetError();
      return false;
    }
    // A bitmap has this one picture, whatever size is asked for.
    image.pictures.push_back({0, texture, uses_});
    return true;
  }
  return ReadSvg(path, image.svg, why);
}

SDL_Texture* SpriteTextures::Rasterise(const std::string& path, Image& image, int step) {
  SDL_Surface* surface = TakePrefetched(path, step);
  // The workers drew with the default limit, before this renderer's own was known; a surface too
  // large for it is dropped and drawn again within the limit.
  if (surface && std::max(surface->w, surface->h) > maxTextureSize_) {
    SDL_FreeSurface(surface);
    surface = nullptr;
  }
  SDL_Texture* texture = Upload(surface ? surface : DrawSvg(image.svg, step, maxTextureSize_));
  if (!texture) {
    engine::LogLine("cannot draw sprite " + path + " (" + IMG_GetError() + ")");
    image.failed = true;
  }
  return texture;
}

SDL_Texture* SpriteTextures::Get(const std::string& path, float pixelWidth, float pixelHeight) {
  // Counts calls and serves as the clock for lastUse, so the smallest value marks the picture
  // unused the longest.
  ++uses_;
  auto [it, added] = images_.try_emplace(path);
  Image& image = it->second;
  if (std::string why; added && !Load(path, image, why)) {
    engine::LogLine("cannot read sprite " + path + " (" + why + "); it is not drawn");
    image.failed = true;
  }
  // A failed file stays failed at every size until Clear, which keeps the log to one line and
  // avoids a retry each frame.
  if (image.failed) return nullptr;
  if (!image.isSvg) {
    image.pictures.front().lastUse = uses_;
    return image.pictures.front().texture;
  }
  const int step = StepFor(image.svg.naturalSize, pixelWidth, pixelHeight);
  for (Picture& picture : image.pictures)
    if (picture.step == step) {
      picture.lastUse = uses_;
      return picture.texture;
    }
  SDL_Texture* texture = Rasterise(path, image, step);
  if (!texture) return nullptr;
  // Making room after drawing means that the new picture cannot be the one evicted. Callers should
  // not hold a texture across later calls for the same path, as this destroys it.
  if (image.pictures.size() >= kPicturesPerImage) {
    auto oldest =
        std::min_element(image.pictures.begin(), image.pictures.end(),
                         [](const Picture& a, const Picture& b) { return a.lastUse < b.lastUse; });
    SDL_DestroyTexture(oldest->texture);
    image.pictures.erase(oldest);
  }
  image.pictures.push_back({step, texture, uses_});
  return texture;
}

}  // namespace tarn::sdl
