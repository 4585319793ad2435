#!/usr/bin/env python3
"""Prints the benchmark table, in Markdown, from the files scripts/bench.sh
writes into one folder: each benchmark program's JSON output and the left
drag's summary. Every ratio is figure / reference, both measured in that run.
Usage: table.py folder"""

import json
import os
import statistics
import sys

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def load(folder, program):
    """Runs by name: the median of the repetitions where there were some."""
    path = os.path.join(folder, program + ".json")
    if not os.path.exists(path):
        return {}, {}
    with open(path) as f:
        data = json.load(f)
    runs = {}
    medians = {}
    for b in data.get("benchmarks", []):
        name = b.get("run_name", b["name"])
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = b
        else:
            runs.setdefault(name, []).append(b)
    result = {}
    for name, repetitions in runs.items():
        if name in medians:
            result[name] = medians[name]
            result[name]["error_occurred"] = any(r.get("error_occurred") for r in repetitions)
            result[name]["error_message"] = next(
                (r.get("error_message") for r in repetitions if r.get("error_occurred")), "")
            result[name]["label"] = repetitions[0].get("label", "")
        else:
            result[name] = repetitions[len(repetitions) // 2] if len(repetitions) > 1 else repetitions[0]
    return result, data.get("context", {})


def find(runs, prefix):
    for name, run in runs.items():
        if name == prefix or name.startswith(prefix + "/"):
            return run
    return None


def ms(run, key="real_time"):
    return run[key] * UNIT_MS[run.get("time_unit", "ns")]


def ratio(a, b):
    return "%.2f" % (a / b) if b else "-"


def verdict(ok):
    return "met" if ok else "**missed**"


def broken(run):
    if run is None:
        return "not run"
    if run.get("error_occurred"):
        return "error: " + run.get("error_message", "")
    return None


def row(cells):
    print("| " + " | ".join(cells) + " |")


def ratio_row(title, fig, ref, ref_label, goal=None):
    """A figure beside its reference from the same run, and their ratios;
    goal: (words, most) that both ratios must stay within."""
    wall = ms(fig) / ms(ref)
    cpu = ms(fig, "cpu_time") / ms(ref, "cpu_time")
    row([title,
         "%.1f ms wall, %.1f ms CPU" % (ms(fig), ms(fig, "cpu_time")),
         ref_label + "%.1f ms wall, %.1f ms CPU" % (ms(ref), ms(ref, "cpu_time")),
         "%.2f wall, %.2f CPU" % (wall, cpu),
         goal[0] + verdict(cpu <= goal[1] and wall <= goal[1]) if goal else ""])


def frame_rows(frame):
    for stems in (1000, 10000, 100000):
        fig = find(frame, "BM_Frame/%d" % stems)
        ref = find(frame, "BM_FrameReference/%d" % stems)
        problem = broken(fig) or broken(ref)
        what = "playing frame, %s stems" % (
            "{:,}".format(int(fig["stems"])) if fig and "stems" in fig else stems)
        if problem:
            row([what, problem, "", "", ""])
            continue
        ratio_row(what, fig, ref, "", ("within 1.2x at 100,000: ", 1.2) if stems == 100000 else None)


def close_rows(frame):
    """Close-ups against the same plant seen whole, in the same run."""
    for what, fig_name, ref_name in (
            ("closest zoom centred on (0, 10), %s-stem plant", "BM_FrameClose/100000",
             "BM_Frame/100000"),
            ("closest zoom over the trunk of the tall plant, %s stems", "BM_TallFrameClose",
             "BM_TallFrame")):
        fig = find(frame, fig_name)
        ref = find(frame, ref_name)
        problem = broken(fig) or broken(ref)
        stems = "{:,}".format(int(fig["stems"])) if fig and "stems" in fig else "?"
        title = "playing frame, " + what % stems
        if problem:
            row([title, problem, "", "", ""])
            continue
        if "trunk_x" in fig:
            title += " (%.1f, %.1f; %d stalks wider than the view over it)" % (
                fig["trunk_x"], fig["trunk_y"], fig.get("wide_over_trunk", 0))
        ratio_row(title, fig, ref, "seen whole ", ("at most 1.5: ", 1.5))


def before_rows(frame):
    for stems in (10000, 100000):
        fig = find(frame, "BM_Frame/%d" % stems)
        old = find(frame, "BM_FrameOneByOne/%d" % stems)
        problem = broken(fig) or broken(old)
        what = "playing frame drawn one display list a sprite, as before, %s stems" % (
            "{:,}".format(int(old["stems"])) if old and "stems" in old else stems)
        if problem:
            row([what, problem, "", "", ""])
            continue
        row([what,
             "%.1f ms wall, %.1f ms CPU" % (ms(old), ms(old, "cpu_time")),
             "batched %.1f ms wall, %.1f ms CPU" % (ms(fig), ms(fig, "cpu_time")),
             "%.2f wall, %.2f CPU" % (ms(old) / ms(fig), ms(old, "cpu_time") / ms(fig, "cpu_time")),
             "what the batches bought"])


def cpu_rows(frame):
    for stems in (1000, 10000, 100000):
        fig = find(frame, "BM_FrameCpu/%d" % stems)
        ref = find(frame, "BM_FrameCpuReference/%d" % stems)
        what = "CPU work of one frame, %s stems" % (
            "{:,}".format(int(fig["stems"])) if fig and "stems" in fig else stems)
        problem = broken(fig) or broken(ref)
        if problem:
            row([what, problem, "", "", ""])
            continue
        per = fig["per_stem"] * 1e9
        per_ref = ref["per_stem"] * 1e9
        parts = "update %.0f, search %.0f, draw %.0f" % (
            fig.get("update_ns", 0), fig.get("search_ns", 0), fig.get("draw_ns", 0))
        goal = ("under 80 ns a stem at 100,000: " + verdict(per < 80)) if stems == 100000 else ""
        row([what, "%.0f ns a stem (%s)" % (per, parts), "%.0f ns a stem" % per_ref,
             ratio(per, per_ref), goal])


def falling_rows(frame):
    """The frames after a cut at the root, the cut stems falling, against the
    plant's frame before the cut."""
    ref = find(frame, "BM_FrameBeforeCut/50000")
    for what, name in (("through the fall", "BM_FrameFalling/50000"),
                       ("at its first frame, every stem in view", "BM_FrameFallingStart/50000")):
        fig = find(frame, name)
        problem = broken(fig) or broken(ref)
        title = "playing frame after a cut at the root, %s stems falling, %s" % (
            "{:,}".format(int(fig["falling"])) if fig and "falling" in fig else "50,000", what)
        if problem:
            row([title, problem, "", "", ""])
            continue
        ratio_row(title, fig, ref, "before the cut ", ("no more than before the cut: ", 1.0))


def tga_rows(tga):
    for kind in ("raw24_bottom_up", "raw24_top_down", "rle24_bottom_up", "rle24_top_down",
                 "raw32_bottom_up", "raw32_top_down", "rle32_bottom_up", "rle32_top_down"):
        fig = find(tga, "TgaImageRead/" + kind)
        ref = find(tga, "StbiLoad/" + kind)
        what = "TGA decode 2048x2048 " + kind.replace("_", " ")
        problem = broken(fig) or broken(ref)
        if problem:
            row([what, problem, "", "", ""])
            continue
        a = ms(fig, "cpu_time")
        b = ms(ref, "cpu_time")
        row([what, "%.1f ms" % a, "stb_image %.1f ms" % b, ratio(a, b),
             "no slower: " + verdict(a <= b)])


def startup_rows(startup):
    read = find(startup, "BM_StartupReadFiles")
    decode = find(startup, "BM_StartupDecodeImages")
    textures = find(startup, "BM_StartupTextures")
    audio = find(startup, "BM_StartupOpenAudio")
    sounds = find(startup, "BM_StartupLoadSounds")
    problem = broken(read) or broken(decode) or broken(textures) or broken(audio) or broken(sounds)
    if problem:
        row(["start-up", problem, "", "", ""])
        return
    # The label: "6 of 8 files, missing ./res/audio/a.mp3, ..."
    label = read.get("label", "")
    missing = [os.path.basename(p) for p in label.split(", missing ")[1:]]
    if read.get("files", 0) == 0:
        row(["start-up", "./res holds none of the files start-up reads", "", "", "report"])
        return
    note = " (missing: %s)" % ", ".join(missing) if missing else ""
    base = ms(read)
    row(["start-up: reading its %d files, %.1f MB%s" % (read["files"], read.get("MB", 0), note),
         "", "%.2f ms" % base, "", "report"])
    upload = ms(textures) - ms(decode)
    total = ms(textures) + ms(audio) + ms(sounds)
    for what, value in (("decoding the images", ms(decode)),
                        ("texture upload and mipmaps (textures less decoding)", upload),
                        ("opening the audio output (SDL's dummy driver)", ms(audio)),
                        ("loading the sounds", ms(sounds)),
                        ("start-up total", total)):
        row(["start-up: " + what, "%.2f ms" % value, "reading %.2f ms" % base,
             ratio(value, base), "report"])


def memory_rows(memory):
    run = find(memory, "BM_MemoryPerStem")
    problem = broken(run)
    if problem:
        row(["memory per stem", problem, "", "", ""])
        return
    size = run["sizeof_stem"]
    stems = "{:,}".format(int(run["stems"]))
    for what, key in (("heap in use", "heap_per_stem"), ("resident", "resident_per_stem")):
        value = run[key]
        row(["memory per stem at %s stems, %s" % (stems, what), "%.0f B" % value,
             "sizeof(Stem) %d B" % size, ratio(value, size), "under 200 B: " + verdict(value < 200)])


def list_rows(plant):
    for what, fig_name, ref_name in (("update", "BM_PlantUpdate", "BM_TreeWalkUpdate"),
                                     ("nearest-stem search", "BM_PlantFindNearest",
                                      "BM_TreeWalkFindNearest")):
        fig = find(plant, fig_name + "/100000")
        ref = find(plant, ref_name + "/100000")
        problem = broken(fig) or broken(ref)
        if problem:
            row(["stem list, " + what, problem, "", "", ""])
            continue
        a = fig["per_stem"] * 1e9
        b = ref["per_stem"] * 1e9
        row(["%s through the stem list, %s stems" % (what, "{:,}".format(int(fig["stems"]))),
             "%.1f ns a stem" % a, "tree walk %.1f ns a stem" % b, ratio(a, b),
             "what the list buys"])


def garden_rows(garden):
    save = find(garden, "BM_GardenSave")
    load = find(garden, "BM_GardenLoad")
    ref = find(garden, "BM_GardenBytesFromMemory")
    problem = broken(save) or broken(load) or broken(ref)
    if problem:
        row(["garden save and load", problem, "", "", ""])
        return
    size = "%s stems, %.0f B a stem, %.1f MB" % (
        "{:,}".format(int(save["stems"])), save["bytes_per_stem"], save["MB"])
    copy = "the same bytes copied in memory %.2f ms" % ms(ref)
    pause = save["pause_ms"]
    row(["garden save, %s" % size,
         "%.1f ms wall; the main thread's pause %.2f ms" % (ms(save), pause), copy,
         "%s; pause %s" % (ratio(ms(save), ms(ref)), ratio(pause, ms(ref))),
         "pause under a 60 Hz frame (16.7 ms): " + verdict(pause < 1000.0 / 60)])
    row(["garden load (c on the title page), %s" % size,
         "%.1f ms wall, %.1f ms CPU, all on the main thread" % (ms(load), ms(load, "cpu_time")),
         copy, ratio(ms(load), ms(ref)), "report"])


def main():
    folder = sys.argv[1]
    frame, context = load(folder, "frame_bench")
    tga, _ = load(folder, "tga_bench")
    startup, _ = load(folder, "startup_bench")
    memory, _ = load(folder, "memory_bench")
    plant, _ = load(folder, "plant_bench")
    garden, _ = load(folder, "garden_bench")

    renderer = next((r.get("label") for r in frame.values() if r.get("label")), "unknown")
    print("Run on %s: %s CPUs at %s MHz, load average before %s; GL renderer %s." % (
        context.get("host_name", "?"), context.get("num_cpus", "?"),
        context.get("mhz_per_cpu", "?"),
        ", ".join("%.1f" % x for x in context.get("load_avg", [])), renderer))
    print()
    row(["figure", "measured", "reference in the same run", "ratio", "goal"])
    row(["---"] * 5)
    frame_rows(frame)
    close_rows(frame)
    before_rows(frame)
    cpu_rows(frame)
    falling_rows(frame)
    tga_rows(tga)
    startup_rows(startup)
    memory_rows(memory)
    list_rows(plant)
    garden_rows(garden)
    drag = os.path.join(folder, "left_drag.txt")
    if os.path.exists(drag):
        print()
        with open(drag) as f:
            print("```\n" + f.read().rstrip() + "\n```")


if __name__ == "__main__":
    main()
