#include "engine/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <string>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/log/Log.h"
#include "engine/render/DrawBatcher.h"
#include "engine/render/ForeignAllocations.h"

namespace engine {
namespace {

// Shared by GLSL 3.30 core and GLSL ES 3.00; only the version line differs.
const char* kVertexShader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec3 a_fringe;
uniform mat4 u_mvp;
uniform vec2 u_viewport;
uniform float u_fringePixels;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec4 clip = u_mvp * vec4(a_position, 1.0);
    if (a_fringe.z > 0.0) {
        // Push fringe vertices out by a fixed width in pixels, whatever the zoom.
        vec2 dir = (u_mvp * vec4(a_fringe.xy, 0.0, 0.0)).xy * u_viewport;
        float len = length(dir);
        if (len > 0.0) {
            clip.xy += dir / len * (a_fringe.z * u_fringePixels * 2.0) / u_viewport * clip.w;
        }
    }
    v_uv = a_uv;
    v_color = vec4(a_color.rgb, a_color.a * (1.0 - a_fringe.z));
    gl_Position = clip;
}
)";

// The texture gives only coverage, which scales alpha; colour comes from the uniform and the
// vertex. GLSL ES needs the precision line for floats in a fragment shader, and desktop GLSL
// accepts it without effect.
const char* kFragmentShader = R"(
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
uniform vec4 u_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
    // Glyphs drawn smaller than their atlas take the sharper of the two nearest mip levels.
    float coverage = texture(u_texture, v_uv, -0.5).r;
    o_color = vec4(u_color.rgb * v_color.rgb, u_color.a * v_color.a * coverage);
}
)";

// Shared with the batcher, because the vertices from DrawBatcher::Place() and from Upload() are
// read through the same attribute layout.
constexpr int kFloatsPerVertex = DrawBatcher::kFloatsPerVertex;

// Returns 0 when the source does not compile, with the log written and the shader already deleted,
// so a caller has only nonzero names to free.
GLuint Compile(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::Error("Shader does not compile: {0}", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Uploads one-byte-a-pixel coverage with its whole mipmap chain, each level the 2x2 box average
// of the one above. Built here rather than by glGenerateMipmap, which a software rasteriser runs
// as a blit through a pipeline of its own that it first has to compile.
void UploadCoverageMipmaps(int width, int height, const uint8_t* pixels,
                           std::vector<uint8_t>& scratch) {
    // Rows are packed tightly. Under GL's default alignment of 4, a row 5 pixels wide would be
    // read as 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    std::vector<uint8_t> level;
    const uint8_t* above = pixels;
    // Runs down to 1x1, as 5x3, 2x1, 1x1: the sampler filters between mip levels, and a texture
    // lacking some of them would be incomplete.
    for (int mip = 1; width > 1 || height > 1; ++mip) {
        int w = std::max(width / 2, 1);
        int h = std::max(height / 2, 1);
        level.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y) {
            // A side that is already 1 has no second row or column, so the clamp counts the same
            // one twice and the divisor stays 4.
            int y0 = std::min(2 * y, height - 1);
            int y1 = std::min(2 * y + 1, height - 1);
            for (int x = 0; x < w; ++x) {
                int x0 = std::min(2 * x, width - 1);
                int x1 = std::min(2 * x + 1, width - 1);
                auto at = [&](int px, int py) {
                    return static_cast<unsigned>(
                        above[static_cast<size_t>(py) * static_cast<size_t>(width) +
                              static_cast<size_t>(px)]);
                };
                unsigned sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                // Adding 2 rounds to the nearest value: 255, 0, 0, 0 gives 257 / 4 = 64, where
                // plain division would give 63.
                level[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                    static_cast<uint8_t>((sum + 2) / 4);
            }
        }
        glTexImage2D(GL_TEXTURE_2D, mip, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, level.data());
        // The finished level moves to scratch, where the next round reads it, while the older
        // storage is refilled. The swap changes what scratch points to, so the pointer is taken
        // again.
        scratch.swap(level);
        above = scratch.data();
        width = w;
        height = h;
    }
}

// GPU buffers with a note of what they hold. The weak pointer does not keep the mesh alive, which
// lets Collect() see when it is gone; a vao of 0 means that nothing has been generated yet.
struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    uint64_t version = 0;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizei count = 0;
};

// A joined run as last uploaded: drawn again from its buffers while its items stay the same.
struct GpuRun {
    // Copies rather than pointers, since last frame's items may have changed or gone by the time
    // they are compared. Their shared pointers also keep each mesh and texture alive, so no new
    // one can turn up at the same address and pass for the old.
    std::vector<DrawItem> items;
    GpuMesh gpu;
};

struct GpuTexture {
    std::weak_ptr<const Texture> source;
    uint64_t version = 0;
    GLuint id = 0;
};

void ScissorTo(const ClipRect& r) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, std::max(r.width, 0), std::max(r.height, 0));
}

// Where a frame draws: all of it, or only the part that changed.
struct FrameArea {
    int width = 1;
    int height = 1;
    // Null for a whole frame.
    const ClipRect* damage = nullptr;
    ClipRect part;

    // Clears and draws keep inside the part; a whole frame has no scissor but the overlay's.
    void ScissorToPart() const {
        if (damage != nullptr) {
            ScissorTo(part);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    }
    // In a part, only the items that reach into it are drawn: the others leave its pixels as
    // they are, and each item is placed the same whichever run it is joined into.
    bool Reaches(const DrawItem& item, const glm::mat4& viewProjection) const {
        return damage == nullptr || ScreenRect(item, viewProjection, width, height).Overlaps(part);
    }
};

}  // namespace

struct GlRenderer::Impl {
    GLuint program = 0;
    GLint uMvp = -1;
    GLint uViewport = -1;
    GLint uFringe = -1;
    GLint uColor = -1;
    GLint uTexture = -1;
    GLuint white = 0;
    // One sampler state for every texture: a software rasteriser builds a pipeline variant for
    // each sampler state it meets.
    GLuint sampler = 0;
    GLuint msFbo = 0;
    GLuint msColor = 0;
    GLuint resolveFbo = 0;
    GLuint resolveColor = 0;
    int width = 0;
    int height = 0;
    int samples = kSamples;
    // Drawing straight into the window's framebuffer: no multisampled target and no blit.
    bool direct = false;
    // The window's back buffer still holds the last frame after a swap (Mesa's software
    // rasterisers), so a direct frame can be drawn over it in part.
    bool backBufferKept = false;
    bool rendered = false;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    std::vector<float> scratch;
    std::vector<uint8_t> mipScratch;
    // The frame's runs; the joined ones in their order of drawing, each with its own buffers.
    DrawBatcher batcher;
    std::vector<size_t> passEnds;  // where each camera pass's runs end
    // The joined runs of whole frames, and apart those of frames drawn in part, so that the
    // few items of a small change leave the whole board's buffers as they were.
    std::vector<GpuRun> wholeRuns;
    std::vector<GpuRun> partRuns;
    std::vector<GpuRun>* joined = &wholeRuns;
    std::vector<uint32_t> scratchIndices;

    ~Impl() {
        for (GpuRun& run : wholeRuns) Release(run.gpu);
        for (GpuRun& run : partRuns) Release(run.gpu);
        for (auto& [key, m] : meshes) Release(m);
        for (auto& [key, t] : textures) glDeleteTextures(1, &t.id);
        ReleaseTargets();
        if (white != 0) glDeleteTextures(1, &white);
        if (sampler != 0) glDeleteSamplers(1, &sampler);
        if (program != 0) glDeleteProgram(program);
    }

    // Creates the buffers and leaves them bound, so the caller can fill them at once. The vertex
    // array remembers its index buffer and the attribute sources but not the GL_ARRAY_BUFFER
    // binding, which is why later refills bind the vbo again by hand.
    static void BindLayout(GpuMesh& g) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        const GLsizei stride = kFloatsPerVertex * sizeof(float);
        const GLint sizes[4] = {3, 2, 4, 3};
        // Counted in floats: the attributes start at 0, 3, 5 and 9, or bytes 0, 12, 20 and 36 of a
        // 48-byte vertex.
        size_t offset = 0;
        for (GLuint a = 0; a < 4; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offset * sizeof(float)));
            offset += static_cast<size_t>(sizes[a]);
        }
    }

    // The names in the struct keep their old values, so the caller must drop the entry afterwards.
    // GL ignores a name of 0, so an entry that was never filled may be passed.
    static void Release(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }

    void ReleaseTargets() {
        if (msFbo != 0) glDeleteFramebuffers(1, &msFbo);
        if (resolveFbo != 0) glDeleteFramebuffers(1, &resolveFbo);
        if (msColor != 0) glDeleteRenderbuffers(1, &msColor);
        if (resolveColor != 0) glDeleteRenderbuffers(1, &resolveColor);
        // Cleared so that a second call, from a resize or the destructor, does not delete names
        // that GL may have given out again.
        msFbo = resolveFbo = msColor = resolveColor = 0;
    }

    bool EnsureTargets(int w, int h) {
        if (direct) {
            // The window owns this buffer, so there is only the size to note.
            if (w != width || h != height) rendered = false;
            width = w;
            height = h;
            return true;
        }
        if (w == width && h == height && msFbo != 0) return true;
        ReleaseTargets();
        width = w;
        height = h;
        // Fresh storage has undefined contents until the next full Render().
        rendered = false;
        glGenRenderbuffers(1, &msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glGenFramebuffers(1, &msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

        glGenRenderbuffers(1, &resolveColor);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glGenFramebuffers(1, &resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  resolveColor);
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!ok) Log::Error("The {0}x{1} frame buffers are incomplete", w, h);
        return ok;
    }

    // Drops the GPU copies of meshes and textures nobody holds any more.
    void Collect() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.source.expired()) {
                Release(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.source.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Returns the mesh's GPU copy, filling it only when it is new or its version changed. Vertices
    // go up unplaced and untinted, unlike those of joined runs; DrawOne() supplies the matrix and
    // colour as uniforms. The pointer outlives later insertions, as an unordered_map does not move
    // its elements, but not the erasing of the entry in Collect().
    GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh) {
        GpuMesh& g = meshes[mesh.get()];
        bool fresh = g.vao == 0;
        // A new mesh at the address of one that died keeps no stale buffers.
        if (!fresh && g.source.lock() != mesh) g.version = ~uint64_t{0};
        if (!fresh && g.version == mesh->version) return &g;
        if (fresh) {
            BindLayout(g);
        } else {
            // Binding the vertex array brings back its index buffer, which the second glBufferData
            // below fills.
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        }
        g.source = mesh;
        g.version = mesh->version;

        const Mesh& m = *mesh;
        size_t n = m.positions.size();
        scratch.resize(n * kFloatsPerVertex);
        for (size_t i = 0; i < n; ++i) {
            float* v = &scratch[i * kFloatsPerVertex];
            const glm::vec3& p = m.positions[i];
            // Attribute lists shorter than the positions are padded: uv at the origin, white, and
            // no fringe.
            glm::vec2 uv = i < m.uvs.size() ? m.uvs[i] : glm::vec2(0.0f);
            glm::vec4 c = i < m.colors.size() ? m.colors[i] : glm::vec4(1.0f);
            glm::vec3 f = i < m.fringe.size() ? m.fringe[i] : glm::vec3(0.0f);
            const float values[kFloatsPerVertex] = {p.x, p.y, p.z, uv.x, uv.y, c.x,
                                                    c.y, c.z, c.w, f.x,  f.y,  f.z};
            std::copy(values, values + kFloatsPerVertex, v);
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(float)),
                     scratch.data(), GL_DYNAMIC_DRAW);
        // Indices past the vertices would read outside the buffer; such a mesh draws nothing.
        bool valid =
            std::all_of(m.indices.begin(), m.indices.end(), [n](uint32_t i) { return i < n; });
        g.count = valid ? static_cast<GLsizei>(m.indices.size()) : 0;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                     GL_DYNAMIC_DRAW);
        return &g;
    }

    GLuint TextureFor(const std::shared_ptr<const Texture>& texture) {
        if (!texture || texture->width <= 0 || texture->height <= 0) return white;
        if (auto it = textures.find(texture.get()); it != textures.end() &&
                                                    it->second.source.lock() == texture &&
                                                    it->second.version == texture->version) {
            return it->second.id;
        }
        const uint8_t* pixels = texture->PixelsToUpload();
        if (pixels == nullptr) return white;
        GpuTexture& g = textures[texture.get()];
        bool fresh = g.id == 0;
        if (fresh) {
            glGenTextures(1, &g.id);
            glBindTexture(GL_TEXTURE_2D, g.id);
        } else {
            glBindTexture(GL_TEXTURE_2D, g.id);
        }
        g.source = texture;
        g.version = texture->version;
        UploadCoverageMipmaps(texture->width, texture->height, pixels, mipScratch);
        // The GL keeps its own copy: ours, and the mip levels made for it, can go.
        texture->Uploaded();
        std::vector<uint8_t>().swap(mipScratch);
        return g.id;
    }

    void DrawOne(const engine::DrawItem& item, const glm::mat4& viewProjection) {
        // Checked before Upload(), so an empty mesh never gets buffers.
        if (!item.mesh || item.mesh->indices.empty()) return;
        GpuMesh* g = Upload(item.mesh);
        if (g->count == 0) return;
        // Unit 0 must be active before TextureFor() runs, since that may itself bind a texture in
        // order to fill it.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(item.texture));
        glm::mat4 mvp = viewProjection * item.model;
        glUniformMatrix4fv(uMvp, 1, GL_FALSE, glm::value_ptr(mvp));
        glUniform4fv(uColor, 1, glm::value_ptr(item.color));
        glBindVertexArray(g->vao);
        ForeignAllocations foreign;
        glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
    }

    static bool SameItems(const std::vector<DrawItem>& cached,
                          std::span<const DrawItem* const> items) {
        // Order matters too: the same items in another sequence would put their triangles in
        // another painting order.
        if (cached.size() != items.size()) return false;
        for (size_t i = 0; i < items.size(); ++i) {
            if (!(cached[i] == *items[i])) return false;
        }
        return true;
    }

    // Places and uploads the joined runs that differ from the ones drawn last frame in their
    // place; the others are drawn again from what is uploaded.
    void UploadRuns() {
        std::vector<GpuRun>& runs = *joined;
        size_t slot = 0;
        for (const DrawRun& run : batcher.Runs()) {
            if (!run.joined) continue;
            if (slot == runs.size()) runs.emplace_back();
            GpuRun& g = runs[slot++];
            std::span<const DrawItem* const> items = batcher.ItemsOf(run);
            if (g.gpu.vao != 0 && SameItems(g.items, items)) continue;
            if (g.gpu.vao == 0) {
                BindLayout(g.gpu);
            } else {
                glBindVertexArray(g.gpu.vao);
                glBindBuffer(GL_ARRAY_BUFFER, g.gpu.vbo);
            }
            DrawBatcher::Place(items, scratch, scratchIndices);
            ForeignAllocations foreign;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(float)),
                         scratch.data(), GL_DYNAMIC_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(scratchIndices.size() * sizeof(uint32_t)),
                         scratchIndices.data(), GL_DYNAMIC_DRAW);
            g.gpu.count = static_cast<GLsizei>(scratchIndices.size());
            g.items.clear();
            for (const DrawItem* item : items) g.items.push_back(*item);
        }
        // Runs past the last one drawn hold on to meshes nobody else may hold.
        for (size_t i = slot; i < runs.size(); ++i) Release(runs[i].gpu);
        runs.resize(slot);
    }

    // The steps of a frame, in the order it is drawn.
    void BeginFrame(const FrameArea& area) {
        glBindFramebuffer(GL_FRAMEBUFFER, direct ? 0 : msFbo);
        glViewport(0, 0, area.width, area.height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        area.ScissorToPart();
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);

        glUseProgram(program);
        glUniform2f(uViewport, static_cast<float>(area.width), static_cast<float>(area.height));
        glUniform1f(uFringe, GlRenderer::kFringePixels);
        glUniform1i(uTexture, 0);
        glBindSampler(0, sampler);
    }

    // Joins the items the frame draws into runs, the cameras' passes in order and then the
    // overlay, and uploads the joined ones.
    void JoinRuns(const DrawFrame& frame, const glm::mat4& screen, const FrameArea& area) {
        batcher.enabled = frame.joinDraws;
        batcher.Clear();
        passEnds.clear();
        for (const CameraPass& pass : frame.cameras) {
            for (uint32_t index : pass.order) {
                if (index < frame.items.size() &&
                    area.Reaches(frame.items[index], pass.viewProjection)) {
                    batcher.Add(frame.items[index]);
                }
            }
            batcher.Break();
            passEnds.push_back(batcher.Runs().size());
        }
        for (const engine::DrawItem& item : frame.overlay) {
            if (area.Reaches(item, screen)) batcher.Add(item);
        }
        joined = area.damage != nullptr ? &partRuns : &wholeRuns;
        UploadRuns();
    }

    // Draws every camera's runs over its clear; the index of the first overlay run.
    size_t DrawCameraPasses(const DrawFrame& frame, size_t& slot) {
        const std::vector<DrawRun>& runs = batcher.Runs();
        size_t r = 0;
        for (size_t p = 0; p < frame.cameras.size(); ++p) {
            const CameraPass& pass = frame.cameras[p];
            if (pass.clear) {
                glClearColor(pass.background.x, pass.background.y, pass.background.z, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            for (; r < passEnds[p]; ++r) Draw(runs[r], pass.viewProjection, slot);
        }
        return r;
    }

    // Draws the overlay's runs from `first` on, each clipped as its items ask.
    void DrawOverlay(size_t first, const glm::mat4& screen, const FrameArea& area, size_t& slot) {
        const std::vector<DrawRun>& runs = batcher.Runs();
        for (size_t r = first; r < runs.size(); ++r) {
            const engine::DrawItem& item = *batcher.ItemsOf(runs[r]).front();
            if (item.clip) {
                ScissorTo(area.damage != nullptr ? item.clipRect.Intersected(area.part)
                                                 : item.clipRect);
            } else {
                area.ScissorToPart();
            }
            Draw(runs[r], screen, slot);
        }
    }

    // Resolves the multisampled picture, the part drawn or all of it, into the one read.
    void Resolve(const FrameArea& area) {
        if (direct) return;
        const ClipRect copy =
            area.damage != nullptr ? area.part : ClipRect{0, 0, area.width, area.height};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        ForeignAllocations foreign;
        glBlitFramebuffer(copy.x, copy.y, copy.x + copy.width, copy.y + copy.height, copy.x, copy.y,
                          copy.x + copy.width, copy.y + copy.height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }

    // Draws the run; `slot` counts the joined runs drawn before it.
    void Draw(const DrawRun& run, const glm::mat4& viewProjection, size_t& slot) {
        if (!run.joined) {
            DrawOne(*batcher.ItemsOf(run).front(), viewProjection);
            return;
        }
        const GpuRun& g = (*joined)[slot++];
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(g.items.front().texture));
        // Joined vertices are already placed and tinted.
        glUniformMatrix4fv(uMvp, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform4f(uColor, 1.0f, 1.0f, 1.0f, 1.0f);
        glBindVertexArray(g.gpu.vao);
        ForeignAllocations foreign;
        glDrawElements(GL_TRIANGLES, g.gpu.count, GL_UNSIGNED_INT, nullptr);
    }
};

// Looks for the names of Mesa's software rasterisers anywhere in the string, whatever the case:
// "llvmpipe (LLVM)" gives false. An empty name matches none of them and gives true.
bool GlRenderer::MultisamplesOn(std::string_view rendererName) {
    std::string name(rendererName);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* software : {"llvmpipe", "softpipe", "swrast"}) {
        if (name.find(software) != std::string::npos) return false;
    }
    return true;
}

std::unique_ptr<GlRenderer> GlRenderer::Create(bool gles, Multisampling multisampling) {
    auto impl = std::make_unique<Impl>();
    std::string header = gles ? "#version 300 es\n" : "#version 330 core\n";
    GLuint vs = Compile(GL_VERTEX_SHADER, header + kVertexShader);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, header + kFragmentShader);
    if (vs == 0 || fs == 0) {
        if (vs != 0) glDeleteShader(vs);
        if (fs != 0) glDeleteShader(fs);
        return nullptr;
    }
    impl->program = glCreateProgram();
    glAttachShader(impl->program, vs);
    glAttachShader(impl->program, fs);
    glLinkProgram(impl->program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(impl->program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = {};
        glGetProgramInfoLog(impl->program, sizeof log, nullptr, log);
        Log::Error("Shaders do not link: {0}", log);
        return nullptr;
    }
    impl->uMvp = glGetUniformLocation(impl->program, "u_mvp");
    impl->uViewport = glGetUniformLocation(impl->program, "u_viewport");
    impl->uFringe = glGetUniformLocation(impl->program, "u_fringePixels");
    impl->uColor = glGetUniformLocation(impl->program, "u_color");
    impl->uTexture = glGetUniformLocation(impl->program, "u_texture");

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    impl->samples = std::clamp(maxSamples, 1, kSamples);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    bool multisample =
        multisampling == Multisampling::On || (multisampling == Multisampling::ByRenderer &&
                                               MultisamplesOn(renderer != nullptr ? renderer : ""));
    impl->direct = !multisample;
    impl->backBufferKept = !MultisamplesOn(renderer != nullptr ? renderer : "");

    // Untextured draws sample this one. Like a glyph atlas it is a power of two with mipmaps, so
    // a software rasteriser, which builds its pipelines for the kind of texture bound, needs no
    // second pipeline for it.
    const uint8_t opaque[4] = {255, 255, 255, 255};
    glGenTextures(1, &impl->white);
    glBindTexture(GL_TEXTURE_2D, impl->white);
    UploadCoverageMipmaps(2, 2, opaque, impl->mipScratch);
    // Mipmapped filtering for glyphs drawn smaller than their atlas, for every texture alike.
    glGenSamplers(1, &impl->sampler);
    glSamplerParameteri(impl->sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(impl->sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(impl->sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(impl->sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (glGetError() != GL_NO_ERROR) {
        Log::Error("The GL context cannot run the renderer");
        return nullptr;
    }
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GlRenderer::~GlRenderer() = default;

void GlRenderer::Render(const DrawFrame& frame) {
    RenderFrame(frame, nullptr);
}

bool GlRenderer::KeepsLastFrame() const {
    return !impl_->direct || impl_->backBufferKept;
}

void GlRenderer::RenderPart(const DrawFrame& frame, const ClipRect& damage) {
    RenderFrame(frame, &damage);
}

void GlRenderer::RenderFrame(const DrawFrame& frame, const ClipRect* damage) {
    Impl& s = *impl_;
    int w = std::max(frame.width, 1);
    int h = std::max(frame.height, 1);
    bool hadFrame = s.rendered && w == s.width && h == s.height;
    if (!s.EnsureTargets(w, h)) return;
    // A part needs the rest of the picture under it.
    if (!hadFrame || !KeepsLastFrame()) damage = nullptr;
    const FrameArea area{w, h, damage,
                         damage != nullptr ? damage->Intersected({0, 0, w, h}) : ClipRect{}};
    const glm::mat4 screen =
        glm::ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -1.0f, 1.0f);

    s.BeginFrame(area);
    s.JoinRuns(frame, screen, area);
    size_t slot = 0;
    const size_t overlay = s.DrawCameraPasses(frame, slot);
    s.DrawOverlay(overlay, screen, area, slot);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    s.Resolve(area);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.rendered = true;
    s.Collect();
}

void GlRenderer::BlitToWindow(int windowWidth, int windowHeight) {
    Impl& s = *impl_;
    // Drawn into the window already.
    if (!s.rendered || s.direct) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Stretches the frame to the window with linear filtering when their sizes differ, without
    // keeping its proportions.
    glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::ReadPixels(PixelImage& out) {
    Impl& s = *impl_;
    if (!s.rendered) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.direct ? 0 : s.resolveFbo);
    // Mesa's software rasterisers keep the back buffer through a swap, so the frame last drawn
    // (and shown) is still there to read.
    if (s.direct) glReadBuffer(GL_BACK);
    ReadBoundPixels(s.width, s.height, out);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

// Reads from whichever frame buffer is bound for reading, so the caller binds it first and must
// pass a size that lies within it.
void GlRenderer::ReadBoundPixels(int width, int height, PixelImage& out) {
    size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
    // Stops GL from padding rows: with an alignment of 8, a row 3 pixels wide would take 16 bytes
    // rather than the 12 allotted.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    {
        ForeignAllocations foreign;
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    }
    out.width = width;
    out.height = height;
    // GL rows run bottom to top; images run top to bottom.
    out.rgba.resize(bottomUp.size());
    for (int y = 0; y < height; ++y) {
        // With a height of 3, image row 0 comes from GL row 2 and image row 2 from GL row 0.
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * (height - 1 - y)), row,
                    out.rgba.begin() + static_cast<std::ptrdiff_t>(row * y));
    }
}

bool GlRenderer::Multisampled() const {
    return !impl_->direct;
}

}  // namespace engine
