// Songs built in the test, opened as documents and read into the piano roll's model.
#pragma once

#include <optional>
#include <string>

#include "app/core/roll_model.h"
#include "app/core/roll_scene.h"
#include "tests/app_core/app_fixture.h"

class RollTest : public AppTest {
protected:
    // The model of the song, read as a document window reads it.
    const app::RollModel& load(const Bytes& bytes, const std::string& name = "roll.mid") {
        document = &openDocument(song(name, bytes));
        model = app::loadRollModel(*document);
        if (!model) throw std::runtime_error("no roll for " + name);
        return *model;
    }
    // The viewport of a picture of that size with the whole song fitted in.
    app::RollViewport fitted(int width = 800, int height = 400) {
        bands = app::rollBands(*model, width, textWidth);
        app::RollViewport viewport;
        viewport.width = width;
        viewport.height = height;
        return app::fitToWindow(*model, bands, viewport);
    }
    app::RollGeometry geometry(const app::RollViewport& viewport) const {
        return app::RollGeometry(*model, viewport, bands);
    }
    const app::RollScene& draw(const app::RollViewport& viewport) {
        app::buildScene(*model, geometry(viewport), state, textWidth, scene);
        return scene;
    }
    // The index of the first note of the key in the model's notes.
    uint32_t noteOf(int key, uint32_t startTick = UINT32_MAX) const {
        for (uint32_t i = 0; i < model->notes().size(); ++i)
            if (model->notes()[i].key == key &&
                (startTick == UINT32_MAX || model->notes()[i].startTick == startTick))
                return i;
        throw std::runtime_error("no note " + std::to_string(key));
    }

    // Seven pixels a letter: texts of a known width.
    static double textWidth(const std::string& text) { return 7.0 * double(text.size()); }

    app::Document* document = nullptr;
    std::optional<app::RollModel> model;
    app::RollBands bands;
    app::RollState state;
    app::RollScene scene;
};
