// The page's side of the browser runtime (browser_library.js): what the C++ runtime calls in
// JavaScript. Strings cross as UTF-8; numbers as doubles.
#pragma once

extern "C" {
// Seconds on the page's monotonic clock.
double tarn_web_now();
// Sets the page up: canvas, letterboxing, pointer, keys, Back, visibility.
void tarn_web_start();

// Drawing: strings are interned by id once; a frame is a packed list of items.
void tarn_web_string(int id, const char* text);
void tarn_web_forget_strings();
void tarn_web_draw(const float* items, int count, int stride);
// True once since the last call when something the page drew changed by itself (a sprite
// finished loading, the window was resized).
int tarn_web_take_redraw();

// Sound on Web Audio; clips are fetched from sounds/NAME.wav.
void tarn_web_play_one_shot(const char* clip, double volume);
void tarn_web_play(int source, const char* clip, int loop, double volume);
void tarn_web_stop(int source);
void tarn_web_set_volume(int source, double volume);
int tarn_web_sounding(int source);

// The settings store in localStorage: a JSON object of key -> tagged value, malloc'd.
char* tarn_web_store_load();
int tarn_web_store_set(const char* key, const char* taggedValue);
int tarn_web_store_delete(const char* key);
int tarn_web_store_clear();

// Device services.
void tarn_web_open_url(const char* url);
void tarn_web_keep_awake(int awake);
void tarn_web_quit();
void tarn_web_text_input(int wanted);
// Measurements for the page: how long a frame's work took, and the scene it showed.
void tarn_web_frame_done(double milliseconds, const char* scene);
// The value of name in the page address's query (malloc'd), or null.
char* tarn_web_query(const char* name);
// The WebSocket address of the server that served the page ("ws://host:port"), malloc'd.
char* tarn_web_server_url();
}
