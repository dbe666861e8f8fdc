#!/usr/bin/python3
"""Rewrites the PP-OCRv4 detection and recognition models into a form OpenCV 4.6's ONNX importer
loads and runs correctly, batch included, and fast. Two node types of the result,
AffineHardSwish and Depthwise5x5, are layers of glyphscan's own (glyphscan/networks/own_layers.h),
registered before a network is read.

usage: rewrite_for_opencv.py det|rec|cls INPUT.onnx OUTPUT.onnx

cls is PP-OCR's text direction classifier (0 or 180 degrees per line crop).
"""
import sys

import numpy as np
import onnx
from onnx import helper, numpy_helper

import onnx_reference


class Graph:
    def __init__(self, model):
        self.model = model
        self.graph = model.graph
        self.counter = 0

    def fresh(self, stem):
        self.counter += 1
        return f"rewrite.{stem}.{self.counter}"

    def initializers(self):
        return {tensor.name: tensor for tensor in self.graph.initializer}

    def constant(self, name):
        tensor = self.initializers().get(name)
        return None if tensor is None else numpy_helper.to_array(tensor)

    def add_initializer(self, array, stem):
        name = self.fresh(stem)
        self.graph.initializer.append(numpy_helper.from_array(array, name))
        return name

    def producers(self):
        return {output: node for node in self.graph.node for output in node.output}

    def consumers(self):
        users = {}
        for node in self.graph.node:
            for name in node.input:
                users.setdefault(name, []).append(node)
        return users


def constants_as_initializers(g):
    kept = []
    for node in g.graph.node:
        if node.op_type == "Constant":
            value = next(a for a in node.attribute if a.name == "value")
            tensor = onnx.TensorProto()
            tensor.CopyFrom(value.t)
            tensor.name = node.output[0]
            g.graph.initializer.append(tensor)
        else:
            kept.append(node)
    del g.graph.node[:]
    g.graph.node.extend(kept)


def clip_limits_as_attributes(g):
    for node in g.graph.node:
        if node.op_type != "Clip" or len(node.input) == 1:
            continue
        limits = [g.constant(name) if name else None for name in node.input[1:]]
        del node.input[1:]
        if len(limits) > 0 and limits[0] is not None:
            node.attribute.append(helper.make_attribute("min", float(limits[0])))
        if len(limits) > 1 and limits[1] is not None:
            node.attribute.append(helper.make_attribute("max", float(limits[1])))


def remove_unused(g):
    while True:
        needed = {output.name for output in g.graph.output}
        for node in g.graph.node:
            needed.update(node.input)
        kept = [node for node in g.graph.node if any(o in needed for o in node.output)]
        removed = len(kept) != len(g.graph.node)
        del g.graph.node[:]
        g.graph.node.extend(kept)
        tensors = [t for t in g.graph.initializer if t.name in needed]
        del g.graph.initializer[:]
        g.graph.initializer.extend(tensors)
        if not removed:
            return


def main():
    kind, source, target = sys.argv[1:4]
    model = onnx.load(source)
    g = Graph(model)
    constants_as_initializers(g)
    clip_limits_as_attributes(g)
    if kind == "rec":
        rewrite_recognition(g)
    elif kind == "cls":
        rewrite_classifier(g)
    else:
        rewrite_detection(g)
    affine_into_convolutions(g)
    hard_swish_in_one_pass(g)
    if kind == "rec":
        wide_depthwise_in_own_layer(g)
    wide_depthwise_as_corners(g)
    remove_unused(g)
    onnx.save(model, target)


def _shape_target(g, name, producers):
    """The constant form of a shape computed at run time: dimensions copied from the input
    become 0 and the one that depends on the picture's width becomes -1."""
    node = producers.get(name)
    if node is None:
        return None
    if node.op_type == "Concat":
        parts = [_shape_target(g, part, producers) for part in node.input]
        return None if any(p is None for p in parts) else [v for p in parts for v in p]
    if node.op_type == "Cast":
        return _shape_target(g, node.input[0], producers)
    if node.op_type == "Slice":
        source = producers.get(node.input[0])
        while source is not None and source.op_type == "Cast":
            source = producers.get(source.input[0])
        if source is None or source.op_type != "Shape":
            return None
        attributes = {a.name: helper.get_attribute_value(a) for a in node.attribute}
        start, end = attributes["starts"][0], attributes["ends"][0]
        if start == 0:
            return [0] * (end - start)  # leading dimensions are copied as they are
        return [-1]
    return None


def _constant_value(g, name, producers):
    value = g.constant(name)
    if value is not None:
        return [int(v) for v in value.reshape(-1)]
    node = producers.get(name)
    if node is not None and node.op_type == "Cast":
        return _constant_value(g, node.input[0], producers)
    return None


def reshape_targets_as_constants(g):
    producers = g.producers()

    def target(name):
        node = producers.get(name)
        if node is not None and node.op_type == "Concat":
            parts = []
            for part in node.input:
                value = _constant_value(g, part, producers)
                if value is None:
                    value = _shape_target(g, part, producers)
                if value is None:
                    return None
                parts.extend(value)
            return parts
        return None

    for node in g.graph.node:
        if node.op_type == "Reshape" and g.constant(node.input[1]) is None:
            shape = target(node.input[1])
            if shape is None:
                raise SystemExit(f"cannot make the shape of {node.name} constant")
            node.input[1] = g.add_initializer(np.array(shape, dtype=np.int64), "shape")


def squeeze_as_reshape(g):
    for node in g.graph.node:
        if node.op_type != "Squeeze":
            continue
        axes = [a for a in node.attribute if a.name == "axes"][0].ints
        if list(axes) == [2]:
            shape = g.add_initializer(np.array([0, 0, -1], dtype=np.int64), "squeeze")
            node.op_type = "Reshape"
            del node.attribute[:]
            node.input.append(shape)


def attention_split_in_four_dimensions(g):
    """[N, L, 3C] -> Reshape [N, L, 3, heads, d] -> Transpose [3, N, heads, L, d] -> three
    Slice + Squeeze becomes three Slice on the last axis, each Reshape [N, L, heads, d] and
    Transpose [N, heads, L, d]."""
    producers = g.producers()
    consumers = g.consumers()
    replaced = []
    additions = []
    for transpose in list(g.graph.node):
        if transpose.op_type != "Transpose":
            continue
        perm = [a for a in transpose.attribute if a.name == "perm"][0].ints
        if list(perm) != [2, 0, 3, 1, 4]:
            continue
        reshape = producers[transpose.input[0]]
        _, _, three, heads, depth = [int(v) for v in g.constant(reshape.input[1])]
        source = reshape.input[0]
        head_shape = g.add_initializer(np.array([0, -1, heads, depth], dtype=np.int64), "heads")
        replaced += [reshape, transpose]
        for slice_node in consumers[transpose.output[0]]:
            start = [a for a in slice_node.attribute if a.name == "starts"][0].ints[0]
            squeeze = consumers[slice_node.output[0]][0]
            replaced += [slice_node, squeeze]
            part = g.fresh("part")
            shaped = g.fresh("shaped")
            width = heads * depth
            additions += [
                helper.make_node("Slice", [source], [part], axes=[2], starts=[start * width],
                                 ends=[(start + 1) * width]),
                helper.make_node("Reshape", [part, head_shape], [shaped]),
                helper.make_node("Transpose", [shaped], [squeeze.output[0]], perm=[0, 2, 1, 3]),
            ]
    _replace_nodes(g, replaced, additions)


def _replace_nodes(g, removed, added):
    removed_ids = {id(n) for n in removed}
    nodes = [n for n in g.graph.node if id(n) not in removed_ids] + list(added)
    del g.graph.node[:]
    g.graph.node.extend(_topological(nodes, g))


def _topological(nodes, g):
    available = {t.name for t in g.graph.initializer} | {i.name for i in g.graph.input}
    ordered = []
    pending = list(nodes)
    while pending:
        progress = []
        for node in pending:
            if all(not name or name in available for name in node.input):
                ordered.append(node)
                available.update(node.output)
            else:
                progress.append(node)
        if len(progress) == len(pending):
            missing = {n for p in pending for n in p.input if n and n not in available}
            missing -= {o for p in pending for o in p.output}
            raise SystemExit(f"the rewritten graph misses {sorted(missing)[:5]}")
        pending = progress
    return ordered


def layer_norm_as_matmuls(g):
    """ReduceMean over the last axis and the subtraction of the mean become one MatMul with
    (I - 1/C); the variance's ReduceMean a MatMul with 1/C, which keeps the full width; the gain
    a MatMul with diag(gain)."""
    producers = g.producers()
    consumers = g.consumers()
    means = []
    for sub in list(g.graph.node):
        if sub.op_type != "Sub":
            continue
        mean = producers.get(sub.input[1])
        if mean is None or mean.op_type != "ReduceMean" or mean.input[0] != sub.input[0]:
            continue
        power = consumers[sub.output[0]]
        power = [n for n in power if n.op_type == "Pow"][0]
        variance = consumers[power.output[0]][0]
        divide = [n for n in consumers[sub.output[0]] if n.op_type == "Div"][0]
        gain = consumers[divide.output[0]][0]
        gamma = g.constant(gain.input[1])
        width = gamma.shape[0]
        centring = np.eye(width, dtype=np.float32) - np.float32(1.0 / width)
        averaging = np.full((width, width), 1.0 / width, dtype=np.float32)
        sub.op_type = "MatMul"
        sub.input[1] = g.add_initializer(centring, "centring")
        variance.op_type = "MatMul"
        del variance.attribute[:]
        variance.input.append(g.add_initializer(averaging, "averaging"))
        gain.op_type = "MatMul"
        gain.input[1] = g.add_initializer(np.diag(gamma).astype(np.float32), "gain")
        means.append(mean)
    _replace_nodes(g, means, [])


def fixed_input_shape(g, shape):
    """OpenCV infers every layer's shape once while importing, from the declared input shape;
    dynamic dimensions come through as 0 and break the Reshape and Concat layers. A typical
    shape is declared instead; other sizes are still accepted at run time."""
    dims = g.graph.input[0].type.tensor_type.shape.dim
    for dim, value in zip(dims, shape):
        dim.Clear()
        dim.dim_value = value


def batch_safe_channel_scaling(g):
    """OpenCV turns x[N, C, H, W] * s[N, C, 1, 1] into a Scale layer that only works for one
    picture at a time. Both are folded into a batch of one, [1, N*C, H, W] and [1, N*C, 1, 1],
    multiplied there, and unfolded again."""
    sample = np.zeros([1, 3, 48, 64], dtype=np.float32)
    shapes = {name: np.shape(value) for name, value in
              onnx_reference.evaluate(g.model, {g.graph.input[0].name: sample}).items()}
    fold = g.add_initializer(np.array([1, -1, 0, 0], dtype=np.int64), "fold")
    fold_scale = g.add_initializer(np.array([1, -1, 1, 1], dtype=np.int64), "fold_scale")
    replaced = []
    added = []
    for node in g.graph.node:
        if node.op_type != "Mul" or len(node.input) != 2:
            continue
        first, second = (shapes.get(name) for name in node.input)
        if first is None or second is None or len(first) != 4 or first == second:
            continue
        if second[2:] == (1, 1) and first[:2] == second[:2]:
            picture, scale = node.input
        elif first[2:] == (1, 1) and first[:2] == second[:2]:
            scale, picture = node.input
        else:
            continue
        channels = shapes[picture][1]
        unfold = g.add_initializer(np.array([-1, channels, 0, 0], dtype=np.int64), "unfold")
        folded = g.fresh("folded")
        folded_scale = g.fresh("folded_scale")
        product = g.fresh("product")
        replaced.append(node)
        added += [
            helper.make_node("Reshape", [picture, fold], [folded]),
            helper.make_node("Reshape", [scale, fold_scale], [folded_scale]),
            helper.make_node("Mul", [folded, folded_scale], [product]),
            helper.make_node("Reshape", [product, unfold], [node.output[0]]),
        ]
    _replace_nodes(g, replaced, added)


def _per_channel(g, name, channels):
    """A constant that scales or shifts every channel alike or each its own: as [channels]."""
    value = g.constant(name)
    if value is None:
        return None
    if value.size == 1:
        return np.full(channels, float(value.reshape(-1)[0]), dtype=np.float32)
    if value.size == channels and all(side == 1 for side in value.shape[-2:]):
        return value.reshape(channels).astype(np.float32)
    return None


def _constant_operand(g, node):
    """The variable and the constant operand of a two-input node, or (None, None)."""
    if len(node.input) != 2:
        return None, None
    constants = [name for name in node.input if g.constant(name) is not None]
    variables = [name for name in node.input if g.constant(name) is None]
    if len(constants) != 1 or len(variables) != 1:
        return None, None
    return variables[0], constants[0]


def _conv_parameters(g, conv):
    weights = g.constant(conv.input[1]) if len(conv.input) > 1 else None
    if weights is None:
        return None, None
    bias = (g.constant(conv.input[2]) if len(conv.input) > 2 and conv.input[2]
            else np.zeros(weights.shape[0], dtype=np.float32))
    return weights, bias


def _set_conv_parameters(g, conv, source, weights, bias):
    conv.input[:] = [source, g.add_initializer(weights.astype(np.float32), "folded_weights"),
                     g.add_initializer(bias.astype(np.float32), "folded_bias")]


def affine_into_convolutions(g):
    """PP-LCNetV3 follows every convolution and every activation with a learned affine step,
    a Mul and an Add by constants, which OpenCV runs as passes of their own over the tensor.
    A Mul or Add right after a convolution is folded into its weights and bias; one right
    before a 1 x 1 convolution without padding into that one (the sum over input channels
    distributes over both); a Div by a constant followed by a Mul by a constant becomes one
    Mul. Each fold is exact up to the rounding of the products."""
    outputs = {output.name for output in g.graph.output}
    while True:
        users = g.consumers()
        producers = g.producers()
        folded = None
        for node in g.graph.node:
            if node.op_type == "Conv":
                weights, bias = _conv_parameters(g, node)
                if weights is None:
                    continue
                after = users.get(node.output[0], [])
                if len(after) == 1 and node.output[0] not in outputs and \
                        after[0].op_type in ("Mul", "Add"):
                    variable, constant = _constant_operand(g, after[0])
                    factor = _per_channel(g, constant, weights.shape[0]) if constant else None
                    if variable == node.output[0] and factor is not None:
                        if after[0].op_type == "Mul":
                            weights = weights * factor.reshape(-1, 1, 1, 1)
                            bias = bias * factor
                        else:
                            bias = bias + factor
                        _set_conv_parameters(g, node, node.input[0], weights, bias)
                        node.output[0] = after[0].output[0]
                        folded = after[0]
                        break
                attributes = {a.name: helper.get_attribute_value(a) for a in node.attribute}
                before = producers.get(node.input[0])
                if (weights.shape[2:] == (1, 1) and attributes.get("group", 1) == 1 and
                        not any(attributes.get("pads", [0, 0, 0, 0])) and before is not None and
                        before.op_type in ("Mul", "Add") and node.input[0] not in outputs and
                        len(users.get(node.input[0], [])) == 1):
                    variable, constant = _constant_operand(g, before)
                    factor = _per_channel(g, constant, weights.shape[1]) if constant else None
                    if factor is not None:
                        if before.op_type == "Mul":
                            weights = weights * factor.reshape(1, -1, 1, 1)
                        else:
                            bias = bias + (weights[:, :, 0, 0] * factor.reshape(1, -1)).sum(axis=1)
                        _set_conv_parameters(g, node, variable, weights, bias)
                        folded = before
                        break
            elif node.op_type == "Div":
                divisor = g.constant(node.input[1])
                after = users.get(node.output[0], [])
                if (divisor is None or divisor.size != 1 or len(after) != 1 or
                        after[0].op_type != "Mul" or node.output[0] in outputs):
                    continue
                variable, constant = _constant_operand(g, after[0])
                if variable != node.output[0]:
                    continue
                scale = g.constant(constant) / float(divisor.reshape(-1)[0])
                after[0].input[:] = [node.input[0],
                                     g.add_initializer(scale.astype(np.float32), "scale")]
                folded = node
                break
        if folded is None:
            return
        g.graph.node.remove(folded)


def hard_swish_in_one_pass(g):
    """The hard-swish activation, written as Add(3), Clip(0, 6), Mul and Div(6), and the affine
    steps by constants after it become one AffineHardSwish node (x * clip(x + 3, 0, 6) * scale +
    shift), a layer of glyphscan's own: OpenCV runs each of those nodes as a pass of its own
    over the tensor, and at the networks' first layers these passes cost as much as the
    convolutions between them."""
    while True:
        users = g.consumers()
        outputs = {output.name for output in g.graph.output}
        fused = None
        for add in g.graph.node:
            if add.op_type != "Add":
                continue
            source, three = _constant_operand(g, add)
            if three is None or g.constant(three).size != 1 or \
                    float(g.constant(three).reshape(-1)[0]) != 3.0:
                continue
            after = users.get(add.output[0], [])
            if len(after) != 1 or after[0].op_type != "Clip":
                continue
            clip = after[0]
            limits = {a.name: helper.get_attribute_value(a) for a in clip.attribute}
            after = users.get(clip.output[0], [])
            if (limits.get("min") != 0.0 or limits.get("max") != 6.0 or len(after) != 1 or
                    after[0].op_type != "Mul" or set(after[0].input) != {source, clip.output[0]}):
                continue
            chain = [add, clip, after[0]]
            scale, shift = 1.0, 0.0
            while chain[-1].output[0] not in outputs:
                after = users.get(chain[-1].output[0], [])
                if len(after) != 1 or after[0].op_type not in ("Mul", "Div", "Add"):
                    break
                variable, constant = _constant_operand(g, after[0])
                if (variable != chain[-1].output[0] or g.constant(constant).size != 1 or
                        (after[0].op_type == "Div" and after[0].input[0] != variable)):
                    break  # a constant divided by the activation is no affine step
                value = float(g.constant(constant).reshape(-1)[0])
                if after[0].op_type == "Mul":
                    scale, shift = scale * value, shift * value
                elif after[0].op_type == "Div":
                    scale, shift = scale / value, shift / value
                else:
                    shift += value
                chain.append(after[0])
            fused = (chain, helper.make_node("AffineHardSwish", [source], [chain[-1].output[0]],
                                             scale=scale, shift=shift))
            break
        if fused is None:
            return
        _replace_nodes(g, fused[0], [fused[1]])


def _wide_depthwise(g, node):
    """The weights and strides of a depthwise 5 x 5 convolution padded by 2, or (None, None)."""
    if node.op_type != "Conv" or len(node.input) < 2:
        return None, None
    weights = g.constant(node.input[1])
    attributes = {a.name: helper.get_attribute_value(a) for a in node.attribute}
    if (weights is None or weights.shape[1:] != (1, 5, 5) or
            attributes.get("group", 1) != weights.shape[0] or
            list(attributes.get("pads", [0, 0, 0, 0])) != [2, 2, 2, 2] or
            list(attributes.get("dilations", [1, 1])) != [1, 1]):
        return None, None
    return weights, list(attributes.get("strides", [1, 1]))


def wide_depthwise_in_own_layer(g):
    """In the recogniser the 5 x 5 depthwise convolutions run on small planes, where the four
    corner convolutions below spend more time padding their input than multiplying:
    Depthwise5x5, a layer of glyphscan's own, runs them in one pass (recogniser 0.30 -> 0.24 s
    for a batch of six 48 x 320 crops). On the detector's large planes OpenCV's vectorised
    corners are faster, so it keeps those."""
    for node in g.graph.node:
        weights, strides = _wide_depthwise(g, node)
        if weights is None:
            continue
        node.op_type = "Depthwise5x5"
        del node.attribute[:]
        # Not "strides": OpenCV's importer reads that name as a convolution's own.
        node.attribute.extend([helper.make_attribute("step_y", int(strides[0])),
                               helper.make_attribute("step_x", int(strides[1]))])


def wide_depthwise_as_corners(g):
    """OpenCV 4.6 runs 3 x 3 depthwise convolutions on a vectorised path and wider ones on a
    plain loop, about eight times slower per multiply; in both networks the 5 x 5 ones take more
    time than all the others. A 5 x 5 window is covered by four 3 x 3 windows at its corners
    (rows 0-2 and 3-4, columns likewise, each tap in exactly one of them), so the convolution
    is the sum of four 3 x 3 depthwise convolutions, each padded so that its window sits at its
    corner of the wide one. The sum is the same up to the order of the additions."""
    replaced = []
    added = []
    for node in g.graph.node:
        weights, strides = _wide_depthwise(g, node)
        if weights is None:
            continue
        parts = []
        for top in (0, 2):
            for left in (0, 2):
                corner = np.zeros((weights.shape[0], 1, 3, 3), dtype=np.float32)
                rows = slice(0, 3) if top == 0 else slice(3, 5)
                columns = slice(0, 3) if left == 0 else slice(3, 5)
                block = weights[:, :, rows, columns]
                start_row = 0 if top == 0 else 1
                start_column = 0 if left == 0 else 1
                corner[:, :, start_row:start_row + block.shape[2],
                       start_column:start_column + block.shape[3]] = block
                inputs = [node.input[0], g.add_initializer(corner, "corner")]
                if len(node.input) > 2 and not parts:
                    inputs.append(node.input[2])  # the bias, once
                part = g.fresh("corner_sum")
                added.append(helper.make_node(
                    "Conv", inputs, [part], group=weights.shape[0], kernel_shape=[3, 3],
                    strides=strides, pads=[2 - top, 2 - left, top, left]))
                parts.append(part)
        added.append(helper.make_node("Sum", parts, [node.output[0]]))
        replaced.append(node)
    _replace_nodes(g, replaced, added)


def rewrite_detection(g):
    # With a declared shape OpenCV knows the squeeze-excite scales for [1, C, 1, 1] and
    # multiplies by them per channel, instead of its general broadcasting product, which takes
    # a tenth of the network's time. The network runs one picture at a time, at any size.
    fixed_input_shape(g, [1, 3, 736, 960])


def rewrite_recognition(g):
    batch_safe_channel_scaling(g)
    fixed_input_shape(g, [1, 3, 48, 320])
    reshape_targets_as_constants(g)
    squeeze_as_reshape(g)
    attention_split_in_four_dimensions(g)
    layer_norm_as_matmuls(g)


def rewrite_classifier(g):
    # The flattening before the last layer reads its input's shape at run time.
    fixed_input_shape(g, [1, 3, 48, 192])
    reshape_targets_as_constants(g)


if __name__ == "__main__":
    main()
