"""A plain numpy evaluator for the operators the PP-OCRv4 models use, as a reference that
shares no code with OpenCV: the rewritten models are checked against what the original graphs
compute here."""
import numpy as np
import onnx
from onnx import numpy_helper


def _attributes(node):
    return {a.name: onnx.helper.get_attribute_value(a) for a in node.attribute}


def _conv(x, w, b, strides, pads, group, dilations):
    n, c, h, wd = x.shape
    out_c, in_per_group, kh, kw = w.shape
    sh, sw = strides
    dh, dw = dilations
    x = np.pad(x, ((0, 0), (0, 0), (pads[0], pads[2]), (pads[1], pads[3])))
    oh = (x.shape[2] - dh * (kh - 1) - 1) // sh + 1
    ow = (x.shape[3] - dw * (kw - 1) - 1) // sw + 1
    out = np.zeros((n, out_c, oh, ow), dtype=np.float64)
    per_group_out = out_c // group
    for g in range(group):
        xs = x[:, g * in_per_group:(g + 1) * in_per_group]
        ws = w[g * per_group_out:(g + 1) * per_group_out]
        for i in range(kh):
            for j in range(kw):
                patch = xs[:, :, i * dh:i * dh + sh * (oh - 1) + 1:sh,
                           j * dw:j * dw + sw * (ow - 1) + 1:sw]
                out[:, g * per_group_out:(g + 1) * per_group_out] += np.einsum(
                    "nchw,oc->nohw", patch, ws[:, :, i, j])
    if b is not None:
        out += b.reshape(1, -1, 1, 1)
    return out


def _conv_transpose(x, w, b, strides):
    # Kernel equal to stride and no padding: every input pixel paints its own output block.
    n, c, h, wd = x.shape
    _, out_c, kh, kw = w.shape
    assert tuple(strides) == (kh, kw)
    out = np.einsum("nchw,cokl->nohkwl", x, w).reshape(n, out_c, h * kh, wd * kw)
    if b is not None:
        out += b.reshape(1, -1, 1, 1)
    return out


def run(model_path, feeds):
    model = onnx.load(model_path)
    values = evaluate(model, feeds)
    return [values[o.name] for o in model.graph.output]


def evaluate(model, feeds):
    """Every value the graph computes for `feeds`, by name."""
    values = {t.name: numpy_helper.to_array(t).astype(np.float64)
              if numpy_helper.to_array(t).dtype.kind == "f" else numpy_helper.to_array(t)
              for t in model.graph.initializer}
    values.update({k: v.astype(np.float64) for k, v in feeds.items()})
    for node in model.graph.node:
        a = _attributes(node)
        ins = [values[name] if name else None for name in node.input]
        op = node.op_type
        if op == "Constant":
            t = numpy_helper.to_array(a["value"])
            out = t.astype(np.float64) if t.dtype.kind == "f" else t
        elif op == "Conv":
            out = _conv(ins[0], ins[1], ins[2] if len(ins) > 2 else None, a.get("strides", [1, 1]),
                        a.get("pads", [0, 0, 0, 0]), a.get("group", 1), a.get("dilations", [1, 1]))
        elif op == "ConvTranspose":
            out = _conv_transpose(ins[0], ins[1], ins[2] if len(ins) > 2 else None, a["strides"])
        elif op == "BatchNormalization":
            x, scale, bias, mean, var = ins
            shape = (1, -1) + (1,) * (x.ndim - 2)
            out = (x - mean.reshape(shape)) / np.sqrt(var.reshape(shape) + a["epsilon"]) \
                * scale.reshape(shape) + bias.reshape(shape)
        elif op in ("Add", "Sub", "Mul", "Div", "Pow"):
            f = {"Add": np.add, "Sub": np.subtract, "Mul": np.multiply, "Div": np.divide,
                 "Pow": np.power}[op]
            out = f(ins[0], ins[1])
        elif op == "Clip":
            low = ins[1] if len(ins) > 1 and ins[1] is not None else a.get("min", -np.inf)
            high = ins[2] if len(ins) > 2 and ins[2] is not None else a.get("max", np.inf)
            out = np.clip(ins[0], low, high)
        elif op == "Relu":
            out = np.maximum(ins[0], 0)
        elif op == "Sigmoid":
            out = 1 / (1 + np.exp(-ins[0]))
        elif op == "HardSigmoid":
            out = np.clip(a["alpha"] * ins[0] + a["beta"], 0, 1)
        elif op == "Sqrt":
            out = np.sqrt(ins[0])
        elif op == "GlobalAveragePool":
            out = ins[0].mean(axis=(2, 3), keepdims=True)
        elif op == "AveragePool":
            x = ins[0]
            kh, kw = a["kernel_shape"]
            sh, sw = a["strides"]
            assert a.get("pads", [0, 0, 0, 0]) == [0, 0, 0, 0]
            oh, ow = (x.shape[2] - kh) // sh + 1, (x.shape[3] - kw) // sw + 1
            out = np.zeros(x.shape[:2] + (oh, ow))
            for i in range(kh):
                for j in range(kw):
                    out += x[:, :, i:i + sh * (oh - 1) + 1:sh, j:j + sw * (ow - 1) + 1:sw]
            out /= kh * kw
        elif op == "Resize":
            x = ins[0]
            scales = ins[2] if len(ins) > 2 and ins[2] is not None and ins[2].size else None
            if scales is None:
                size = ins[3]
                scales = size / np.array(x.shape)
            assert a["mode"] == b"nearest"
            for axis in range(x.ndim):
                n = int(round(x.shape[axis] * scales[axis]))
                index = np.floor(np.arange(n) / scales[axis]).astype(int)
                x = np.take(x, np.minimum(index, x.shape[axis] - 1), axis=axis)
            out = x
        elif op == "Concat":
            out = np.concatenate(ins, axis=a["axis"])
        elif op == "Shape":
            out = np.array(ins[0].shape, dtype=np.int64)
        elif op == "Cast":
            out = ins[0].astype({6: np.int32, 7: np.int64, 1: np.float64}[a["to"]])
        elif op == "Slice":
            if "starts" in a:
                starts, ends, axes = a["starts"], a["ends"], a.get("axes")
                steps = None
            else:
                starts, ends = ins[1], ins[2]
                axes = ins[3] if len(ins) > 3 else None
                steps = ins[4] if len(ins) > 4 else None
            x = ins[0]
            axes = range(len(starts)) if axes is None else axes
            index = [slice(None)] * x.ndim
            for k, axis in enumerate(axes):
                index[int(axis)] = slice(int(starts[k]), int(ends[k]),
                                         None if steps is None else int(steps[k]))
            out = x[tuple(index)]
        elif op == "Reshape":
            shape = [int(s) for s in ins[1]]
            shape = [ins[0].shape[i] if s == 0 else s for i, s in enumerate(shape)]
            out = ins[0].reshape(shape)
        elif op == "Transpose":
            out = np.transpose(ins[0], a["perm"])
        elif op == "Squeeze":
            out = np.squeeze(ins[0], axis=tuple(a["axes"]))
        elif op == "ReduceMean":
            out = ins[0].mean(axis=tuple(a["axes"]), keepdims=bool(a.get("keepdims", 1)))
        elif op == "MatMul":
            out = np.matmul(ins[0], ins[1])
        elif op == "Softmax":
            x = ins[0] - ins[0].max(axis=a["axis"], keepdims=True)
            e = np.exp(x)
            out = e / e.sum(axis=a["axis"], keepdims=True)
        else:
            raise NotImplementedError(op)
        values[node.output[0]] = out
    return values
