#pragma once
// Geometry merged per material, so a level costs a few draw calls instead
// of one per object.
//
// Still geometry: when a level has been built (the renderers of a scene
// have appeared and kept still from one frame to the next), every still
// renderer with one material is copied in world space into one mesh per
// material, shadow flag and cell of a ground grid, and its shadow casters
// into one position-only mesh per cell for the shadow pass. Cells keep
// culling useful: each merged mesh is culled whole by its bounds.
//
// Rigid models that move (the bus): when a root carries many renderers
// that move only with it, they are merged the same way in the root's space,
// and drawn with the root's matrix.
//
// Small moving props (wheels, pedestrians' parts, a rolling cone): each
// frame those of one material are put together, in world space, into one
// mesh drawn once, and the small moving shadow casters into one mesh for the
// shadow pass; a few thousand vertices moved on the CPU cost less than a
// draw call each on a phone or a software rasteriser.
//
// The renderers stay what they were, so game code still finds, repaints,
// hides and moves them: the moment one is disabled, destroyed, moved
// (against the world, or against its root), repainted, given another mesh
// or other shadow flags, its triangles leave the merged meshes. A still
// renderer that moved may join its root's merged model; one that moved
// against its root draws on its own from then on. Whatever is drawn looks
// the same either way: the merged vertices are the ones the separate draw
// would make. Transparent surfaces merge too; within one merged mesh they
// blend in a fixed order rather than far to near.
//
// Main thread only; one batcher per renderer (RenderSystem).

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/render/Mesh.h"

namespace engine {

class Material;
class Object;
class Renderer;
class World;

class StaticBatcher {
 public:
  struct Settings {
    // Metres of the ground grid a merged still mesh covers. A level fits in
    // one cell (its far plane sees most of it anyway); larger worlds get
    // culled cell by cell.
    float cellSize = 1000.f;
    int minimumRenderers = 8;  // fewer still renderers than this are not worth a merge
    int minimumRiders = 16;    // parts a moving model needs to be merged in its own space
  };

  // One merged mesh. `material` is null for the shadow pass's position-only meshes.
  struct Batch {
    std::shared_ptr<Material> material;
    bool receiveShadows = true;
    Ref<Object> anchor;    // the moving root; null: the mesh is in world space
    glm::mat4 world{1.f};  // the anchor's world matrix this frame
    std::unique_ptr<Mesh> mesh;
    glm::vec3 centre{0.f};  // world-space bounds this frame
    float radius = 0.f;
    int renderers = 0;  // still merged into it
    // Index ranges of the members, in member order, and the indices of all of them.
    std::vector<std::uint32_t> allIndices;
    bool indicesStale = false;
  };

  StaticBatcher();
  explicit StaticBatcher(Settings settings);
  ~StaticBatcher();
  StaticBatcher(const StaticBatcher&) = delete;
  StaticBatcher& operator=(const StaticBatcher&) = delete;

  // Once per rendered frame, before drawing: lets go of members that
  // changed, then merges when enough still renderers are loose. Renderers'
  // world matrices for `frame` are computed here. Without a shadow pass this
  // frame (`shadowPass` false) the moving shadow casters are not gathered.
  void update(World& world, std::uint64_t frame, bool shadowPass = true);
  // Forget everything (a scene was unloaded; renderers of a test).
  void clear();
  // Off: nothing is merged and what was merged is let go.
  void setEnabled(bool on);
  bool enabled() const { return m_enabled; }
  void setMinimumRiders(int parts) { m_settings.minimumRiders = parts; }

  // The merged meshes for the main views and for the shadow pass; index
  // lists of let-go members are brought up to date by these calls.
  const std::vector<Batch>& drawBatches();
  const std::vector<Batch>& shadowBatches();
  // This frame's groups of small moving props (in world space); a batch with
  // no renderers is unused.
  const std::vector<Batch>& movingGroups() const { return m_groups; }
  // This frame's small moving shadow casters in one mesh (no renderers: unused).
  const Batch& movingCasters() const { return m_casterGroup; }
  int mergedRenderers() const { return m_merged; }
  int merges() const { return m_merges; }

  // A member changed in a way the merged copy cannot follow (Renderer calls it).
  void release(Renderer& renderer);

 private:
  struct Place {
    int batch = -1;
    std::uint32_t first = 0, count = 0;
  };
  struct Member {
    Renderer* renderer = nullptr;
    Mesh* mesh = nullptr;
    Material* material = nullptr;
    int anchorBatch = -1;  // a batch anchored to the same root, or -1 in world space
    glm::mat4 world{1.f};  // in world space, or in the anchor's space
    bool castShadows = false;
    bool receiveShadows = false;
    Place draw, shadow;
  };

  bool changed(const Member& m, std::uint64_t frame) const;
  void merge(std::uint64_t frame);
  // Merge these renderers into new batches; `anchored`: in their roots' space.
  void add(const std::vector<Renderer*>& renderers, const std::vector<bool>& anchored, std::uint64_t frame);
  void dissolve();
  void freshenIndices(std::vector<Batch>& batches);
  void groupMoving(World& world, std::uint64_t frame, bool shadowPass);
  void dropPlace(std::vector<Batch>& batches, const Place& place);

  Settings m_settings;
  bool m_enabled = true;
  std::vector<Member> m_members;  // index = the renderer's batch slot
  std::vector<Batch> m_draw;
  std::vector<Batch> m_shadow;
  int m_merged = 0;
  int m_merges = 0;
  std::uint64_t m_lastMergeFrame = 0;
  std::vector<Renderer*> m_candidates;  // still against the world
  std::vector<Renderer*> m_riders;      // moving only with their root
  // Reused from frame to frame: the groups, their vertices, the props in them.
  std::vector<Batch> m_groups;
  std::vector<std::vector<MeshVertex>> m_groupVertices;
  std::vector<std::vector<std::uint32_t>> m_groupIndices;
  std::vector<std::pair<Renderer*, int>> m_loose;  // a prop and its group
  Batch m_casterGroup;
  std::vector<MeshVertex> m_casterVertices;
  std::vector<std::uint32_t> m_casterIndices;
};

}  // namespace engine
