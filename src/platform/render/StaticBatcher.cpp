/*
 * Copies the geometry of many renderers into a few meshes and keeps those copies true to the
 * renderers. Once a frame, update() refreshes the anchors' matrices, releases members that
 * changed, and sorts loose renderers into still ones and riders. It then merges when enough have
 * gathered, and groupMoving() batches small props that are still loose, for that frame alone. A
 * member and its renderer point at each other through the slot number, so slots are emptied rather
 * than erased until dissolve() drops them all. Releasing a member only blanks its index range;
 * drawBatches() and shadowBatches() pass the shortened lists on to the meshes.
 */
#include "platform/render/StaticBatcher.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/engine/Object.h"
#include "platform/render/ComponentList.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace engine {

namespace {

// One batch's geometry while add() is still appending to it; finish() then moves it into the
// batch's mesh.
struct Building {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
};

// A merged copy has one material, so a renderer with extra materials stays out. Empty index lists
// are refused too, which means a member's range has a first index for dropPlace() to read.
bool mergeable(Renderer& r) {
  const Mesh* mesh = r.drawMesh();
  if (mesh == nullptr || mesh->indices().empty()) return false;
  return r.sharedMaterial() && r.extraMaterials().empty();
}

// A moving root's matrix changes by rounding from one product to the next:
// a member rides along while it stays within a tenth of a millimetre.
bool near(const glm::mat4& a, const glm::mat4& b) {
  // The limit holds for each element, rotation and scale included: an error of 1e-4 in an axis
  // shifts a vertex 10 m from the mesh's origin by about 1 mm.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (std::abs(a[c][r] - b[c][r]) > 1e-4f) return false;
  return true;
}

// The radius is scaled by the longest axis, so uneven scale makes the sphere too large rather than
// too small while the axes are at right angles. Scales of 1, 2 and 3 turn a radius of 2 into 6.
void worldSphere(const Mesh& mesh, const glm::mat4& m, glm::vec3& centre, float& radius) {
  centre = glm::vec3(m * glm::vec4(mesh.boundsCenter(), 1.f));
  const float scale2 =
      std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))});
  radius = mesh.boundsRadius() * std::sqrt(scale2);
}

// Appends `mesh` moved into world space by `m` (positions only, for a shadow
// batch, when !withNormals), its indices shifted past the vertices already there.
void appendInWorld(std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices, const Mesh& mesh,
                   const glm::mat4& m, bool withNormals) {
  // Must be read before the loop adds vertices: with 100 already there, the mesh's index 5 becomes
  // 105.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  // The inverse transpose keeps normals at right angles to the surface under uneven scale, but not
  // at unit length, hence the division below.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
  for (const MeshVertex& v : mesh.vertices()) {
    MeshVertex& out = vertices.emplace_back();
    out.position = glm::vec3(m * glm::vec4(v.position, 1.f));
    if (withNormals) {
      out.normal = normalMatrix * v.normal;
      const float length2 = glm::dot(out.normal, out.normal);
      // A zero normal is left as it is; dividing by its length would give NaN.
      if (length2 > 0.f) out.normal /= std::sqrt(length2);
      out.uv = v.uv;
    }
  }
  for (std::uint32_t i : mesh.indices()) indices.push_back(base + i);
}

}  // namespace

StaticBatcher::StaticBatcher() : StaticBatcher(Settings{}) {}

StaticBatcher::StaticBatcher(Settings settings) : m_settings(settings) {}

// Clears the members' back pointers, which would dangle in any renderer that outlives the batcher.
StaticBatcher::~StaticBatcher() { dissolve(); }

void StaticBatcher::setEnabled(bool on) {
  m_enabled = on;
  if (!on) clear();
}

// With m_merges at 0 again, the next still renderers count as a first merge: no 30-frame wait and
// no comparison with the number already merged.
void StaticBatcher::clear() {
  dissolve();
  m_merges = 0;
  m_lastMergeFrame = 0;
}

// Keeps the merge counters, because merge() calls this halfway through a rebuild. Unlike release()
// it leaves m_moved alone, so the renderers can be merged again at once.
void StaticBatcher::dissolve() {
  m_groups.clear();
  m_groupVertices.clear();
  m_groupIndices.clear();
  m_casterGroup = Batch{};
  for (Member& m : m_members)
    if (m.renderer != nullptr) {
      m.renderer->m_batcher = nullptr;
      m.renderer->m_batchSlot = -1;
    }
  m_members.clear();
  m_draw.clear();
  m_shadow.clear();
  m_merged = 0;
}

bool StaticBatcher::changed(const Member& m, std::uint64_t frame) const {
  Renderer& r = *m.renderer;
  if (r.drawMesh() != m.mesh || r.m_material.get() != m.material || !r.m_materials.empty()) return true;
  if (r.castShadows() != m.castShadows || r.receiveShadows() != m.receiveShadows) return true;
  // In world space any difference at all lets the member go. Only anchored members, whose matrix
  // is a fresh product each frame, get the tolerance of near().
  if (m.anchorBatch < 0) return r.worldMatrix(frame) != m.world;
  const Batch& b = m_draw[static_cast<std::size_t>(m.anchorBatch)];
  // b.world must already be this frame's root matrix, so update() refreshes the batches before it
  // tests the members. Moving to another root also counts as a change.
  return !b.anchor || &r.object().root() != b.anchor.get() || !near(r.worldMatrix(frame), b.world * m.world);
}

// A batch of -1 means the member has no copy in this list, as for one that casts no shadow.
// Otherwise its range is filled with its first index, so 7, 8, 9 becomes 7, 7, 7. The range keeps
// its length, and the other members' `first` stays valid.
void StaticBatcher::dropPlace(std::vector<Batch>& batches, const Place& place) {
  if (place.batch < 0) return;
  Batch& b = batches[static_cast<std::size_t>(place.batch)];
  // Degenerate triangles until the next draw compacts the list.
  std::uint32_t* at = b.allIndices.data() + place.first;
  for (std::uint32_t i = 0; i < place.count; ++i) at[i] = at[0];
  b.indicesStale = true;
  --b.renderers;
}

// The renderer is unlinked before the slot is checked, so it ends up loose even if the slot is out
// of range or belongs to another renderer.
void StaticBatcher::release(Renderer& renderer) {
  const int slot = renderer.m_batchSlot;
  renderer.m_batcher = nullptr;
  renderer.m_batchSlot = -1;
  if (slot < 0 || static_cast<std::size_t>(slot) >= m_members.size()) return;
  Member& m = m_members[static_cast<std::size_t>(slot)];
  if (m.renderer != &renderer) return;
  // At 1 the renderer is no longer a candidate for still merging but may ride with its root; at 2
  // update() passes it over and only groupMoving() can take it.
  renderer.m_moved = m.anchorBatch < 0 ? std::uint8_t{1} : std::uint8_t{2};
  renderer.m_rideFrames = 0;
  dropPlace(m_draw, m.draw);
  dropPlace(m_shadow, m.shadow);
  // The slot stays in the list, empty, because the other renderers hold their own positions in it.
  m.renderer = nullptr;
  --m_merged;
}

// Putting this off until the batches are asked for means several releases from one batch cost a
// single rebuild.
void StaticBatcher::freshenIndices(std::vector<Batch>& batches) {
  for (Batch& b : batches) {
    if (!b.indicesStale) continue;
    b.indicesStale = false;
    // Member ranges keep their places: compacting here only shortens what is uploaded.
    std::vector<std::uint32_t> live;
    live.reserve(b.allIndices.size());
    for (std::size_t i = 0; i + 2 < b.allIndices.size(); i += 3) {
      const std::uint32_t a = b.allIndices[i], c = b.allIndices[i + 1], d = b.allIndices[i + 2];
      // Three equal indices mark a blanked triangle. A source triangle of that form is dropped as
      // well, which changes nothing on screen.
      if (a == c && c == d) continue;
      live.push_back(a);
      live.push_back(c);
      live.push_back(d);
    }
    b.mesh->replaceIndices(std::move(live));
  }
}

const std::vector<StaticBatcher::Batch>& StaticBatcher::drawBatches() {
  freshenIndices(m_draw);
  return m_draw;
}

const std::vector<StaticBatcher::Batch>& StaticBatcher::shadowBatches() {
  freshenIndices(m_shadow);
  return m_shadow;
}

void StaticBatcher::update(World& world, std::uint64_t frame, bool shadowPass) {
  if (!m_enabled) return;
  // Where the moving roots are this frame.
  for (auto* batches : {&m_draw, &m_shadow})
    for (Batch& b : *batches) {
      if (b.renderers == 0) continue;
      if (b.anchor) {
        b.world = b.anchor->localToWorld();
        worldSphere(*b.mesh, b.world, b.centre, b.radius);
      }
    }
  // A member released here has no batcher any more, so the loop below can already look at it as a
  // possible rider in the same frame.
  for (Member& m : m_members)
    if (m.renderer != nullptr && changed(m, frame)) release(*m.renderer);

  m_candidates.clear();
  m_riders.clear();
  for (Renderer* r : ComponentList<Renderer>::items()) {
    if (&r->world() != &world || r->m_batcher != nullptr || r->m_moved >= 2) continue;
    const glm::mat4& m = r->worldMatrix(frame);  // counts the frames it has kept still
    // m_stillFrames is current only after the worldMatrix() call above. A renderer that rests now
    // but has m_moved at 1 falls through to the rider test.
    if (r->m_stillFrames >= 1 && r->m_moved == 0) {
      if (mergeable(*r)) m_candidates.push_back(r);
      continue;
    }
    Object& root = r->object().root();
    if (&root == &r->object()) continue;  // moves on its own
    // The part's matrix in its root's space, which stays the same while the part moves only with
    // the root.
    const glm::mat4 onRoot = glm::inverse(root.localToWorld()) * m;
    // One match with the previous frame is enough to qualify below; any mismatch starts the count
    // again.
    r->m_rideFrames = near(onRoot, r->m_onRoot) ? r->m_rideFrames + 1 : 0;
    r->m_onRoot = onRoot;
    if (r->m_rideFrames >= 1 && mergeable(*r)) m_riders.push_back(r);
  }
  // A small model (a car of a few parts) costs less moved with the other
  // small props each frame than as a merged model of its own per material.
  std::sort(m_riders.begin(), m_riders.end(),
            [](Renderer* a, Renderer* b) { return &a->object().root() < &b->object().root(); });
  // Sorting has put the riders of one root next to each other. Runs shorter than minimumRiders are
  // squeezed out in place: with the default of 16, runs of 20 and 5 leave the first 20. `kept`
  // never passes `i`, so nothing unread is overwritten.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_riders.size();) {
    std::size_t j = i;
    while (j < m_riders.size() && &m_riders[j]->object().root() == &m_riders[i]->object().root()) ++j;
    if (j - i >= static_cast<std::size_t>(m_settings.minimumRiders))
      for (std::size_t k = i; k < j; ++k) m_riders[kept++] = m_riders[k];
    i = j;
  }
  m_riders.resize(kept);
  const auto enough = static_cast<std::size_t>(m_settings.minimumRenderers);
  // After a merge at frame 100 the next full merge can come at frame 130. Adding riders restarts
  // this wait but does not itself observe it.
  const bool rested = m_merges == 0 || frame >= m_lastMergeFrame + 30;
  // After the first merge of a level, only a large wave of new still
  // renderers (another level instantiated) is worth merging everything again.
  if (m_candidates.size() >= enough && rested &&
      (m_merges == 0 || m_candidates.size() * 4 >= static_cast<std::size_t>(m_merged))) {
    // With 400 renderers merged it takes 100 loose still ones to get here. The riders found this
    // frame are merged along with them.
    merge(frame);
  } else if (m_riders.size() >= 2) {
    // Only the riders' own meshes are made: cheap, and each rider joins once.
    add(m_riders, std::vector<bool>(m_riders.size(), true), frame);
    // This counts as a merge too, so still renderers that turn up later face the wait and the
    // quarter rule.
    ++m_merges;
    m_lastMergeFrame = frame;
  }
  groupMoving(world, frame, shadowPass);  // what is still loose after merging
}

// Works in two passes: the first assigns props to groups and counts them, the second copies
// vertices. The counts must be complete before copying, since a group of one is not worth a copy.
void StaticBatcher::groupMoving(World& world, std::uint64_t frame, bool shadowPass) {
  constexpr std::size_t kSmall = 1024;         // vertices of a prop worth moving on the CPU
  constexpr std::size_t kFrameBudget = 32768;  // vertices moved a frame, all groups together
  for (Batch& g : m_groups) g.renderers = 0;
  m_casterGroup.renderers = 0;
  m_loose.clear();
  int casters = 0;
  std::size_t budget = 0;
  for (Renderer* r : ComponentList<Renderer>::items()) {
    if (&r->world() != &world || r->m_batcher != nullptr || !mergeable(*r)) continue;
    const Mesh& mesh = *r->drawMesh();
    Material* material = r->m_material.get();
    if (material->isTransparent() || mesh.vertices().size() > kSmall) continue;
    // The first prop that would exceed the budget ends the walk. With 32000 vertices taken, a prop
    // of 900 stops it, and later ones stay ungrouped this frame even if they would fit.
    if (budget + mesh.vertices().size() > kFrameBudget) break;
    budget += mesh.vertices().size();
    std::size_t g = 0;
    while (g < m_groups.size() &&
           !(m_groups[g].material.get() == material && m_groups[g].receiveShadows == r->receiveShadows()))
      ++g;
    if (g == m_groups.size()) {
      Batch& b = m_groups.emplace_back();
      b.material = r->m_material;
      b.receiveShadows = r->receiveShadows();
      b.mesh = std::make_unique<Mesh>("moving props " + material->name(), std::vector<MeshVertex>{},
                                      std::vector<std::uint32_t>{});
      // Both buffer lists are indexed by group number, so they must grow together with m_groups.
      m_groupVertices.emplace_back();
      m_groupIndices.emplace_back();
    }
    ++m_groups[g].renderers;
    if (shadowPass && r->castShadows()) ++casters;
    m_loose.emplace_back(r, static_cast<int>(g));
  }
  for (std::size_t g = 0; g < m_groups.size(); ++g) {
    m_groupVertices[g].clear();
    m_groupIndices[g].clear();
  }
  m_casterVertices.clear();
  m_casterIndices.clear();
  for (auto [r, g] : m_loose) {
    const Mesh& mesh = *r->drawMesh();
    const glm::mat4& m = r->worldMatrix(frame);
    const auto slot = static_cast<std::size_t>(g);
    // A prop alone in its material is drawn on its own, as before.
    if (m_groups[slot].renderers >= 2) {
      appendInWorld(m_groupVertices[slot], m_groupIndices[slot], mesh, m, true);
      // A frame number needs no clearing: by the next frame it no longer matches.
      r->m_groupFrame = frame;
    }
    // Casters share one mesh whatever their material, so a prop that is alone in its group can
    // still be copied here.
    if (casters >= 2 && shadowPass && r->castShadows()) {
      appendInWorld(m_casterVertices, m_casterIndices, mesh, m, false);
      r->m_casterGroupFrame = frame;
      ++m_casterGroup.renderers;
    }
  }
  for (std::size_t g = 0; g < m_groups.size(); ++g) {
    Batch& b = m_groups[g];
    if (b.renderers < 2) {
      // Marks a group of one as unused; its mesh may still hold an earlier frame's geometry.
      b.renderers = 0;
      continue;
    }
    b.mesh->replaceGeometry(m_groupVertices[g], m_groupIndices[g]);
    // b.world stays the identity for these groups, since their vertices are already in world
    // space.
    worldSphere(*b.mesh, b.world, b.centre, b.radius);
  }
  if (m_casterGroup.renderers > 0) {
    if (!m_casterGroup.mesh)
      m_casterGroup.mesh = std::make_unique<Mesh>("moving shadow casters", std::vector<MeshVertex>{},
                                                  std::vector<std::uint32_t>{});
    m_casterGroup.mesh->replaceGeometry(m_casterVertices, m_casterIndices);
    worldSphere(*m_casterGroup.mesh, m_casterGroup.world, m_casterGroup.centre, m_casterGroup.radius);
  }
}

// Rebuilds every batch from the present members, the candidates and the riders. The members must
// be collected before dissolve() empties m_members. The rebuild also sheds the vertices of
// released members, which index compaction leaves in the meshes.
void StaticBatcher::merge(std::uint64_t frame) {
  std::vector<Renderer*> chosen;
  std::vector<bool> anchored;
  for (const Member& m : m_members)
    if (m.renderer != nullptr) {
      chosen.push_back(m.renderer);
      anchored.push_back(m.anchorBatch >= 0);
    }
  for (Renderer* r : m_candidates) {
    chosen.push_back(r);
    anchored.push_back(false);
  }
  for (Renderer* r : m_riders) {
    chosen.push_back(r);
    anchored.push_back(true);
  }
  dissolve();
  add(chosen, anchored, frame);
  ++m_merges;
  m_lastMergeFrame = frame;
}

// Only adds batches behind the existing ones, whose meshes are finished and are not reopened.
// Build lists start at 0, so with firstDraw at 5, batch 7 is built in drawBuild[2].
void StaticBatcher::add(const std::vector<Renderer*>& renderers, const std::vector<bool>& anchored,
                        std::uint64_t frame) {
  using DrawKey = std::tuple<Object*, Material*, bool, int, int>;
  using CellKey = std::tuple<Object*, int, int>;
  // Anchored renderers keep cell (0, 0), so the root alone separates them by place. The shadow key
  // leaves out material and receiveShadows, which position-only meshes do not need.
  std::map<DrawKey, std::size_t> drawIndex;
  std::map<CellKey, std::size_t> shadowIndex;
  const std::size_t firstDraw = m_draw.size(), firstShadow = m_shadow.size();
  std::vector<Building> drawBuild, shadowBuild;

  auto append = [](Building& b, const Mesh& mesh, const glm::mat4& m, bool withNormals, Place& place,
                   std::size_t batch) {
    place.batch = static_cast<int>(batch);
    // Taken before appendInWorld() grows the list, so the range starts at this member's own first
    // index.
    place.first = static_cast<std::uint32_t>(b.indices.size());
    place.count = static_cast<std::uint32_t>(mesh.indices().size());
    appendInWorld(b.vertices, b.indices, mesh, m, withNormals);
  };

  for (std::size_t k = 0; k < renderers.size(); ++k) {
    Renderer* r = renderers[k];
    Member m;
    m.renderer = r;
    m.mesh = r->drawMesh();
    m.material = r->m_material.get();
    m.castShadows = r->castShadows();
    m.receiveShadows = r->receiveShadows();
    Object* anchor = nullptr;
    int cx = 0, cz = 0;
    if (anchored[k]) {
      anchor = &r->object().root();
      // Chosen so that the root's matrix times m.world gives the renderer's world matrix, the
      // product changed() checks.
      m.world = glm::inverse(anchor->localToWorld()) * r->worldMatrix(frame);
    } else {
      m.world = r->worldMatrix(frame);
      const glm::vec3 centre = glm::vec3(m.world * glm::vec4(m.mesh->boundsCenter(), 1.f));
      // Cell (0, 0) is centred on the origin, where levels are built.
      cx = static_cast<int>(std::floor(centre.x / m_settings.cellSize + 0.5f));
      // With 1000 m cells, 499 gives floor(0.999) = 0 and 501 gives floor(1.001) = 1. Height is
      // ignored, so a cell is a column.
      cz = static_cast<int>(std::floor(centre.z / m_settings.cellSize + 0.5f));
    }
    // The size of m_draw is the index a new batch is about to get, so the emplace_back below has
    // to follow directly.
    auto [it, fresh] =
        drawIndex.try_emplace(DrawKey{anchor, m.material, m.receiveShadows, cx, cz}, m_draw.size());
    if (fresh) {
      Batch& b = m_draw.emplace_back();
      b.material = r->m_material;
      b.receiveShadows = m.receiveShadows;
      b.anchor = Ref<Object>(anchor);
      if (anchor != nullptr) b.world = anchor->localToWorld();
      drawBuild.emplace_back();
    }
    append(drawBuild[it->second - firstDraw], *m.mesh, m.world, true, m.draw, it->second);
    ++m_draw[it->second].renderers;
    if (anchor != nullptr) m.anchorBatch = static_cast<int>(it->second);
    // Otherwise m.shadow.batch stays at -1 and dropPlace() skips it.
    if (m.castShadows && !r->m_material->isTransparent()) {
      auto [s, sFresh] = shadowIndex.try_emplace(CellKey{anchor, cx, cz}, m_shadow.size());
      if (sFresh) {
        Batch& b = m_shadow.emplace_back();
        b.anchor = Ref<Object>(anchor);
        if (anchor != nullptr) b.world = anchor->localToWorld();
        shadowBuild.emplace_back();
      }
      append(shadowBuild[s->second - firstShadow], *m.mesh, m.world, false, m.shadow, s->second);
      ++m_shadow[s->second].renderers;
    }
    r->m_batcher = this;
    // The size before push_back is the slot this member will take. Its places are already filled
    // in, so the stored copy has them.
    r->m_batchSlot = static_cast<int>(m_members.size());
    m_members.push_back(m);
    ++m_merged;
  }

  auto finish = [](std::vector<Batch>& batches, std::size_t first, std::vector<Building>& build,
                   const char* label) {
    for (std::size_t i = first; i < batches.size(); ++i) {
      Batch& b = batches[i];
      Building& from = build[i - first];
      // Grown by appending: give back the spare capacity (up to half again)
      // before the mesh keeps them for the level's life.
      from.vertices.shrink_to_fit();
      from.indices.shrink_to_fit();
      // Copied before the move below: member ranges refer to this full list, while the mesh's own
      // list gets replaced by shorter ones.
      b.allIndices = from.indices;
      b.mesh = std::make_unique<Mesh>(std::string(label) + " " + std::to_string(i), std::move(from.vertices),
                                      std::move(from.indices));
      worldSphere(*b.mesh, b.world, b.centre, b.radius);
    }
  };
  finish(m_draw, firstDraw, drawBuild, "merged");
  finish(m_shadow, firstShadow, shadowBuild, "merged shadow casters");
}

}  // namespace engine
